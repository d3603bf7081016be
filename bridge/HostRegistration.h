// KestrixBridge.exe --register and --unregister: the host manifest beside
// the program and the registry key through which Firefox on Windows finds it,
// HKEY_CURRENT_USER\Software\Mozilla\NativeMessagingHosts\net.kestrix.bridge
// (default value: the manifest's path).
#pragma once

#include <string>

// Under HKEY_CURRENT_USER. Chromium's own key comes with its manifest, later.
constexpr char kFirefoxHostKey[] = "Software\\Mozilla\\NativeMessagingHosts\\net.kestrix.bridge";

// Writes the manifest, then the key. True on success; *report says what was
// done or what failed, for the console.
bool RegisterHost(std::string* report);
// Removes the key when it names this program's manifest, and the manifest.
// True when neither is left behind (also when there was nothing to remove).
bool UnregisterHost(std::string* report);
