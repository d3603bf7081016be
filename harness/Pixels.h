// Pixels of windows and of the screen, read back as 0xRRGGBB, and a PNG
// writer of our own (stored deflate blocks, no compression library).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // rows top to bottom, 0xRRGGBB
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The client area of window (children included) as drawn now.
Picture CaptureWindow(HWND window);
// A rectangle of the screen, in screen coordinates.
Picture CaptureScreen(const RECT& area);

// The PNG file's bytes: 8-bit RGB, zlib stream of stored blocks.
std::string EncodePng(const Picture& picture);
bool WritePng(const std::string& path, const Picture& picture);
