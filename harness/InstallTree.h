// A temporary download manager install for one test: a folder under the
// prefix's temp folder with the files the test writes, and the registry value
// "Path" that points at it. Both go away with the object.
#pragma once

#include <functional>
#include <string>

constexpr char kInstallKey[] = "SOFTWARE\\Kestrix Network\\KestrixOem\\kestrix_backwnd";

// Deletes a folder (with a trailing backslash) and everything under it,
// whatever the names under it.
void RemoveFolderTree(const std::wstring& folder);
void RemoveFolderTree(const std::string& folder);

// Text of the system code page (a path) as UTF-16.
std::wstring FromSystemCodePage(const std::string& text);

// A file's bytes, read while other processes may still write or delete it;
// empty when it cannot be opened.
std::string ReadWholeFile(const std::string& path);

class InstallTree {
public:
  InstallTree();
  ~InstallTree();
  InstallTree(const InstallTree&) = delete;
  InstallTree& operator=(const InstallTree&) = delete;

  // The folder, with a trailing backslash.
  const std::string& Root() const { return root; }
  // Writes a file under the root (relative path with backslashes), making folders.
  bool Write(const std::string& relative, const std::string& bytes) const;
  bool MakeFolder(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  // Sets "Path" to text (REG_SZ), or to the root followed by "Kestrix.exe".
  static bool SetPathValue(const std::string& text);
  bool PointRegistryHere() const { return SetPathValue(root + "Kestrix.exe"); }
  static void RemovePathValue();

  // A typical install: Kestrix.exe, UserConfig.ini with Show and Delay.
  void WriteStandardFiles(int show, int delay) const;

  // A 24-bit bottom-up BMP whose pixel (x, y), y counted from the top, is
  // colourAt(x, y) as 0xRRGGBB.
  static std::string Bitmap(int width, int height, const std::function<unsigned(int x, int y)>& colourAt);
  // A 24-bit bottom-up BMP of one solid colour.
  static std::string SolidBitmap(int width, int height, unsigned char red, unsigned char green,
                                 unsigned char blue);

private:
  std::string root;
};
