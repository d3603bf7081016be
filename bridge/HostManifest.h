// The native messaging host manifest that tells Firefox where
// KestrixBridge.exe is and which extension may start it. Platform-free.
#pragma once

#include <string>

constexpr char kHostName[] = "net.kestrix.bridge";
constexpr char kHostManifestFile[] = "net.kestrix.bridge.json";
// The one extension the host serves.
constexpr char kExtensionId[] = "browser-helper@kestrix.net";

// The manifest, UTF-8 JSON, for the host program at hostPath (UTF-8, absolute).
std::string HostManifestText(const std::string& hostPath);
