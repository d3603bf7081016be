/*
 * Copies window and screen areas into a Picture and encodes a Picture as BMP or PNG bytes. Both
 * captures go through Capture, which blits into a 32-bit section and has PictureOfSection copy the
 * pixels out before the section is released; a capture that fails early returns an empty Picture.
 * The encoders reorder the same 0xRRGGBB pixels: BMP wants blue first and the bottom row first,
 * PNG red first and the top row first.
 */
#include "harness/Pixels.h"

#include <cstdio>

#include "base/WinOwners.h"

HBITMAP CreateDrawingSection(HDC dc, int width, int height, void** bits) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run top-down, as in Picture. At 32 bits a pixel the rows need
  // no padding, so the section can be copied as one block.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  *bits = nullptr;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

Picture PictureOfSection(const void* bits, int width, int height) {
  // GDI may hold drawing calls back in a batch; without the flush the bits could lack the latest
  // ones.
  GdiFlush();
  Picture picture;
  picture.width = width;
  picture.height = height;
  const uint32_t* row = static_cast<const uint32_t*>(bits);
  picture.pixels.assign(row, row + size_t(width) * height);
  // The fourth byte carries no colour and may hold anything; cleared, equal colours compare equal.
  for (uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
  return picture;
}

static Picture Capture(HDC source, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  void* bits = nullptr;
  BitmapHandle section(CreateDrawingSection(source, width, height, &bits));
  if (!section) return {};
  MemoryDC memory(source);
  SelectedObject selected(memory.get(), section.get());
  BitBlt(memory.get(), 0, 0, width, height, source, x, y, SRCCOPY);
  return PictureOfSection(bits, width, height);
}

Picture CaptureWindow(HWND window) {
  RECT client;
  if (!GetClientRect(window, &client)) return {};
  WindowDC dc(window);
  if (!dc.get()) return {};
  return Capture(dc.get(), 0, 0, client.right, client.bottom);
}

Picture CaptureScreen(const RECT& area) {
  WindowDC dc(nullptr);
  if (!dc.get()) return {};
  return Capture(dc.get(), area.left, area.top, area.right - area.left, area.bottom - area.top);
}

static uint32_t Crc32(const std::string& bytes, size_t from) {
  static uint32_t table[256];
  // Entry 1 marks the table as filled, since entry 0 is zero even then.
  if (!table[1]) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) crc = table[(crc ^ uint8_t(bytes[i])) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

static void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

static void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, uint32_t(data.size()));
  // Taken after the length, because a chunk's checksum covers its type and data but not its
  // length.
  size_t start = png.size();
  png += type;
  png += data;
  Put32(png, Crc32(png, start));
}

std::string EncodeBmp(const Picture& picture) {
  int width = picture.width, height = picture.height;
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
  int stride = (width * 3 + 3) & ~3;
  int imageSize = stride * height;
  std::string bytes(54 + size_t(imageSize), '\0');
  auto put16 = [&](size_t at, unsigned v) {
    bytes[at] = char(v & 0xFF);
    bytes[at + 1] = char((v >> 8) & 0xFF);
  };
  auto put32 = [&](size_t at, unsigned v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, unsigned(bytes.size()));
  // Pixels start at 54, behind a 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, unsigned(width));
  put32(22, unsigned(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, unsigned(imageSize));
  // Bottom-up: the file's first row is the picture's last.
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      uint32_t colour = picture.At(x, height - 1 - row);
      size_t at = 54 + size_t(row) * stride + size_t(x) * 3;
      bytes[at] = char(colour & 0xFF);
      bytes[at + 1] = char((colour >> 8) & 0xFF);
      bytes[at + 2] = char((colour >> 16) & 0xFF);
    }
  return bytes;
}

std::string EncodePng(const Picture& picture) {
  std::string raw;
  for (int y = 0; y < picture.height; ++y) {
    raw += '\0';  // filter: none
    for (int x = 0; x < picture.width; ++x) {
      uint32_t p = picture.At(x, y);
      raw += char((p >> 16) & 0xFF);
      raw += char((p >> 8) & 0xFF);
      raw += char(p & 0xFF);
    }
  }
  std::string zlib = "\x78\x01";
  size_t at = 0;
  do {
    // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465, the
    // second marked last. Testing at the end of the loop gives empty input its one final block.
    size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    bool last = at + n == raw.size();
    zlib += char(last ? 1 : 0);
    zlib += char(n & 0xFF);
    zlib += char(n >> 8);
    // The length is repeated as its complement: for n = 0x1234 the four bytes are 34 12 CB ED.
    zlib += char(~n & 0xFF);
    zlib += char((~n >> 8) & 0xFF);
    zlib.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // The zlib stream ends with the Adler-32 of the uncompressed bytes, high byte first. Taking the
  // remainder at every step keeps both sums below 65521, so they fit the two halves of the result.
  uint32_t a = 1, b = 0;
  for (char c : raw) {
    a = (a + uint8_t(c)) % 65521;
    b = (b + a) % 65521;
  }
  Put32(zlib, (b << 16) | a);

  std::string header;
  Put32(header, uint32_t(picture.width));
  Put32(header, uint32_t(picture.height));
  header += "\x08\x02";            // 8 bits, RGB
  header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", zlib);
  Chunk(png, "IEND", "");
  return png;
}

bool WritePng(const std::string& path, const Picture& picture) {
  std::string bytes = EncodePng(picture);
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}
