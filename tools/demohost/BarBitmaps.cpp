/*
 * Paints a picture of the download bar in memory and returns it as encoded BMP data. DrawBarBitmap
 * works in layers on a Canvas: the frame colour over everything, two faces inset so that the frame
 * shows around and between them, then the arrow, the text and the menu triangle. The state decides
 * which face is drawn pressed, with its contents shifted one pixel.
 */
#include "tools/demohost/BarBitmaps.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "harness/Pixels.h"

namespace {

struct Color {
  uint8_t r, g, b;
};

class Canvas {
public:
  Canvas(int width, int height) : width(width), height(height), pixels(size_t(width) * height) {}
  void Set(int x, int y, Color c) {
    // Points outside are dropped, so the drawing helpers need no clipping of their own.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[size_t(y) * width + x] = c;
  }
  // The right and lower edges are exclusive: 1 to 4 fills columns 1, 2 and 3.
  void Fill(int x0, int y0, int x1, int y1, Color c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  std::string Bmp() const {
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (const Color& c : pixels) picture.pixels.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    return EncodeBmp(picture);
  }

private:
  int width, height;
  std::vector<Color> pixels;
};

// 5 by 7 glyphs of the letters the bar needs, one row a string.
struct Glyph {
  char letter;
  const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
    {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
};

void DrawText(Canvas& canvas, int x, int y, const char* text, Color c) {
  // Five columns and a gap make 6 per letter. One without a glyph leaves a blank.
  for (; *text; ++text, x += 6)
    for (const Glyph& glyph : kGlyphs) {
      if (glyph.letter != *text) continue;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (glyph.rows[row][col] == '#') canvas.Set(x + col, y + row, c);
    }
}

void DrawDownloadArrow(Canvas& canvas, int x, int y, Color c) {
  canvas.Fill(x + 4, y, x + 8, y + 7, c);                                               // shaft
  // Rows narrow by a pixel on each side: 12, 10, 8, 6, 4, 2 wide.
  for (int i = 0; i < 6; ++i) canvas.Fill(x + i, y + 7 + i, x + 12 - i, y + 8 + i, c);  // head
  canvas.Fill(x, y + 14, x + 12, y + 16, c);                                            // tray
}

}  // namespace

std::string DrawBarBitmap(BarState state) {
  const Color frame{40, 70, 120};
  const Color face{214, 228, 247};
  const Color pressed{150, 180, 225};
  const Color ink{20, 50, 110};
  const Color green{20, 140, 60};

  Canvas canvas(kBarWidth, kBarHeight);
  canvas.Fill(0, 0, kBarWidth, kBarHeight, frame);
  int strip = kBarWidth - kBarArrowWidth;
  bool buttonDown = state == BarState::kButtonDown;
  bool menuDown = state == BarState::kMenuDown;
  // Ends before column strip - 1, which keeps the frame colour and divides the two faces.
  canvas.Fill(1, 1, strip - 1, kBarHeight - 1, buttonDown ? pressed : face);
  canvas.Fill(strip, 1, kBarWidth - 1, kBarHeight - 1, menuDown ? pressed : face);

  int shift = buttonDown ? 1 : 0;  // a pressed face moves down and right
  DrawDownloadArrow(canvas, 4 + shift, 4 + shift, green);
  DrawText(canvas, 20 + shift, 9 + shift, "Download", ink);

  int arrowShift = menuDown ? 1 : 0;
  // Three rows, 5, 3 and 1 pixels wide, form a triangle pointing down.
  for (int i = 0; i < 3; ++i)
    canvas.Fill(strip + 1 + i + arrowShift, 10 + i + arrowShift, strip + 6 - i + arrowShift,
                11 + i + arrowShift, ink);
  return canvas.Bmp();
}
