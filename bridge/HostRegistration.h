// KestrixBridge.exe --register and --unregister: the host manifests beside
// the program, Firefox's and Chromium's, and the registry keys through which
// the browsers on Windows find them (default value: the manifest's path).
#pragma once

#include <string>

#include "bridge/ManifestReading.h"

// Under HKEY_CURRENT_USER: each browser's own key (docs/installer.md says
// where each is documented). Vivaldi reads Chrome's and has none of its own.
constexpr char kFirefoxHostKey[] = "Software\\Mozilla\\NativeMessagingHosts\\net.kestrix.bridge";
constexpr char kChromeHostKey[] = "Software\\Google\\Chrome\\NativeMessagingHosts\\net.kestrix.bridge";
constexpr char kChromiumHostKey[] = "Software\\Chromium\\NativeMessagingHosts\\net.kestrix.bridge";
constexpr char kEdgeHostKey[] = "Software\\Microsoft\\Edge\\NativeMessagingHosts\\net.kestrix.bridge";
constexpr char kBraveHostKey[] =
    "Software\\BraveSoftware\\Brave-Browser\\NativeMessagingHosts\\net.kestrix.bridge";
constexpr char kOperaHostKey[] = "Software\\Opera Software\\NativeMessagingHosts\\net.kestrix.bridge";

struct HostKey {
  const char* name;      // the status finding's: "host.firefox", ...
  const char* browsers;  // who reads the key, for people
  const char* path;      // under HKEY_CURRENT_USER
  ManifestFamily family;
};

// Every key --register writes, in the order it reports them.
constexpr HostKey kHostKeys[] = {
    {"host.firefox", "Firefox", kFirefoxHostKey, ManifestFamily::kFirefox},
    {"host.chrome", "Chrome and Vivaldi", kChromeHostKey, ManifestFamily::kChromium},
    {"host.chromium", "Chromium", kChromiumHostKey, ManifestFamily::kChromium},
    {"host.edge", "Edge", kEdgeHostKey, ManifestFamily::kChromium},
    {"host.brave", "Brave", kBraveHostKey, ManifestFamily::kChromium},
    {"host.opera", "Opera", kOperaHostKey, ManifestFamily::kChromium},
};

// The running program's full path; empty when it cannot be had.
std::wstring BridgeProgramPath();
// file in the folder of program; empty when program has no folder.
std::wstring PathBesideProgram(const std::wstring& program, const char* file);
// The manifest file of a family, as --register names it beside the program.
const char* ManifestFileOf(ManifestFamily family);
// The default value of HKEY_CURRENT_USER\path; false when there is no key or no text value.
bool ReadHostKeyValue(const char* path, std::wstring* value);
bool HostKeyExists(const char* path);

// Writes both manifests, then the three keys. True on success; on failure
// nothing this call wrote is left. *report says what was done or what
// failed, for the console, in UTF-8.
bool RegisterHost(std::string* report);
// Removes each key that names this program's manifest, and the manifests.
// True when none of them is left behind (also when there was nothing to
// remove).
bool UnregisterHost(std::string* report);
