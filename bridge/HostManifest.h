// The native messaging host manifests that tell a browser where
// KestrixBridge.exe is and which extension may start it: one for Firefox,
// one for the Chromium browsers (Chrome, Chromium, Edge, Brave, Vivaldi,
// Opera), whose keys differ. Platform-free.
#pragma once

#include <string>
#include <vector>

constexpr char kHostName[] = "net.kestrix.bridge";
constexpr char kHostManifestFile[] = "net.kestrix.bridge.json";
constexpr char kChromiumHostManifestFile[] = "net.kestrix.bridge.chromium.json";
// The one extension the host serves, as Firefox names it.
constexpr char kExtensionId[] = "browser-helper@kestrix.net";
// The same extension in Chromium: the id that the public key in its manifest
// (ext/chromium/key.b64) gives it. tests/core checks the two agree.
constexpr char kChromiumExtensionId[] = "pgbgnjnamkccicffmgbghfjlhkeeokdi";

// Every id our Chromium extension runs under: the development id first, then
// each store's once the store has given it (docs/installer.md). The host
// manifest admits them all, and the bridge serves them all.
constexpr const char* kChromiumExtensionIds[] = {
    kChromiumExtensionId,
};

// "chrome-extension://<kChromiumExtensionId>/", as Chromium names the caller.
std::string ChromiumOrigin();
// The origins of kChromiumExtensionIds, in their order.
std::vector<std::string> ChromiumOrigins();
bool IsOurChromiumOrigin(const std::string& origin);

// The manifests, UTF-8 JSON, for the host program at hostPath (UTF-8: absolute,
// or relative to the manifest's folder, which the browsers accept on Windows).
std::string HostManifestText(const std::string& hostPath);
std::string ChromiumHostManifestText(const std::string& hostPath);
