// Pixels of windows and of the screen, read back as 0xRRGGBB, a picture
// drawn with GDI, and BMP and PNG writers of our own (PNG with stored
// deflate blocks, no compression library).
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

// A top-down 32-bit DIB section of width by height, compatible with dc
// (nullptr: the screen), to draw on with GDI; its pixels at *bits.
HBITMAP CreateDrawingSection(HDC dc, int width, int height, void** bits);
// What such a section holds now, once GDI has drawn it (GdiFlush).
Picture PictureOfSection(const void* bits, int width, int height);

// The BMP file's bytes: 24-bit, bottom-up rows.
std::string EncodeBmp(const Picture& picture);

// The PNG file's bytes: 8-bit RGB, zlib stream of stored blocks.
std::string EncodePng(const Picture& picture);
bool WritePng(const std::string& path, const Picture& picture);
