// kestrix-host-manifests FOLDER: writes the two host manifests that the
// installer package puts beside KestrixBridge.exe, with the same text as
// KestrixBridge.exe --register but the program named relative to the
// manifest's folder, which Firefox and Chromium accept on Windows. Runs on
// the build machine.
#include <cstdio>
#include <string>

#include "bridge/HostManifest.h"

namespace {

// Beside the manifests in the install folder.
constexpr char kInstalledHostPath[] = "KestrixBridge.exe";

bool WriteWholeFile(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
  if (fclose(file) != 0) ok = false;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kestrix-host-manifests FOLDER\n");
    return 2;
  }
  struct Manifest {
    const char* file;
    std::string text;
  } manifests[] = {
      {kHostManifestFile, HostManifestText(kInstalledHostPath)},
      {kChromiumHostManifestFile, ChromiumHostManifestText(kInstalledHostPath)},
  };
  for (const Manifest& manifest : manifests) {
    std::string path = std::string(argv[1]) + "/" + manifest.file;
    if (!WriteWholeFile(path, manifest.text)) {
      fprintf(stderr, "kestrix-host-manifests: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
