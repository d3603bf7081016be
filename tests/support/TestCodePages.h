// The code pages the platform-free tests and fuzz targets try: a single-byte
// one, the four double-byte code pages of East Asia with their lead-byte
// ranges as GetCPInfo gives them, and UTF-8. The trail-byte ranges serve only
// to make well-formed double-byte text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recognition/CodePage.h"

struct TestCodePage {
  const char* name;
  CodePage codePage;
  bool trailByte[256];
};

inline TestCodePage MakeTestCodePage(const char* name, uint32_t number, std::vector<uint8_t> leads,
                                     std::vector<uint8_t> trails) {
  TestCodePage page = {name, DescribeCodePage(number, leads.data(), leads.size()), {}};
  for (size_t i = 0; i + 1 < trails.size(); i += 2)
    for (unsigned byte = trails[i]; byte <= trails[i + 1]; ++byte) page.trailByte[byte] = true;
  return page;
}

inline const std::vector<TestCodePage>& TestCodePages() {
  static const std::vector<TestCodePage> pages = {
      MakeTestCodePage("ASCII", 1252, {}, {}),
      MakeTestCodePage("932", 932, {0x81, 0x9F, 0xE0, 0xFC, 0, 0}, {0x40, 0x7E, 0x80, 0xFC}),
      MakeTestCodePage("936", 936, {0x81, 0xFE, 0, 0}, {0x40, 0x7E, 0x80, 0xFE}),
      MakeTestCodePage("949", 949, {0x81, 0xFE, 0, 0}, {0x41, 0x5A, 0x61, 0x7A, 0x81, 0xFE}),
      MakeTestCodePage("950", 950, {0x81, 0xFE, 0, 0}, {0x40, 0x7E, 0xA1, 0xFE}),
      MakeTestCodePage("UTF-8", kUtf8CodePage, {}, {}),
  };
  return pages;
}

inline const TestCodePage& TestCodePageNamed(const std::string& name) {
  for (const TestCodePage& page : TestCodePages())
    if (name == page.name) return page;
  return TestCodePages()[0];
}

// bytes made well-formed in page: a lead byte takes a trail byte chosen by the
// byte after it (one at the end is dropped); in UTF-8 a byte above 0x7F starts
// a three-byte sequence. ASCII bytes stay as they are.
inline std::string WellFormedText(const TestCodePage& page, const std::string& bytes) {
  std::vector<uint8_t> trails;
  for (unsigned byte = 0; byte < 256; ++byte)
    if (page.trailByte[byte]) trails.push_back(uint8_t(byte));
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t byte = uint8_t(bytes[i]);
    if (byte < 0x80) {
      text += char(byte);
    } else if (page.codePage.utf8) {
      uint32_t codePoint = 0x800 + (byte - 0x80) * 0x1F3;  // spread over U+0800..U+FFFF, no surrogates
      if (codePoint >= 0xD800 && codePoint <= 0xDFFF) codePoint += 0x800;
      text += char(0xE0 | (codePoint >> 12));
      text += char(0x80 | ((codePoint >> 6) & 0x3F));
      text += char(0x80 | (codePoint & 0x3F));
    } else if (!page.codePage.leadByte[byte]) {
      text += char(byte);
    } else if (i + 1 < bytes.size()) {
      text += char(byte);
      text += char(trails[uint8_t(bytes[++i]) % trails.size()]);
    }
  }
  return text;
}
