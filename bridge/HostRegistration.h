// KestrixBridge.exe --register and --unregister: the host manifests beside
// the program, Firefox's and Chromium's, and the registry keys through which
// the browsers on Windows find them (default value: the manifest's path).
#pragma once

#include <string>

// Under HKEY_CURRENT_USER.
constexpr char kFirefoxHostKey[] = "Software\\Mozilla\\NativeMessagingHosts\\net.kestrix.bridge";
constexpr char kChromeHostKey[] = "Software\\Google\\Chrome\\NativeMessagingHosts\\net.kestrix.bridge";
constexpr char kEdgeHostKey[] = "Software\\Microsoft\\Edge\\NativeMessagingHosts\\net.kestrix.bridge";

// Writes both manifests, then the three keys. True on success; on failure
// nothing this call wrote is left. *report says what was done or what
// failed, for the console, in UTF-8.
bool RegisterHost(std::string* report);
// Removes each key that names this program's manifest, and the manifests.
// True when none of them is left behind (also when there was nothing to
// remove).
bool UnregisterHost(std::string* report);
