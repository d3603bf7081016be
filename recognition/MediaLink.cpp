// A media element names its file by extension, for example:
//   <embed src="/clips/intro.swf?autoplay=1" width="320">
// on the page http://site/show/index.html gives
//   http://site/clips/intro.swf?autoplay=1
#include "recognition/MediaLink.h"

#include <cstdint>
#include <cstring>

#include "recognition/ByteScan.h"
#include "recognition/CharacterReference.h"

namespace {

struct Extension {
  template <size_t size>
  constexpr Extension(const char (&literal)[size]) : text(literal), length(size - 1) {}
  const char* text;
  size_t length;
};

// Earlier entries win wherever they stand in the markup.
constexpr Extension MediaExtensions[] = {
    ".swf",  ".wma", ".wmp",  ".wmv", ".asf", ".avi", ".mp3",
    ".mpeg", ".mpg", ".mpga", ".ra",  ".rm",  ".ram", ".rmvb",
};
constexpr size_t kMediaExtensionCount = sizeof MediaExtensions / sizeof MediaExtensions[0];
static_assert(kMediaExtensionCount <= 16, "one bit per entry in SecondByteIndex");
constexpr size_t kShortestExtension = 3;

// For each byte, the entries whose text goes on with it after the '.': most
// '.'s in markup are followed by a byte that starts no entry.
struct SecondByteIndex {
  uint16_t entries[256];
  constexpr SecondByteIndex() : entries() {
    for (size_t i = 0; i < kMediaExtensionCount; ++i)
      entries[uint8_t(MediaExtensions[i].text[1])] |= uint16_t(1u << i);
  }
};
constexpr SecondByteIndex kBySecondByte;

constexpr const char* AbsoluteSchemes[] = {
    "http://", "https://", "ftp://", "mms://", "mmsu://", "mmst://", "rtsp://", "rtspu://",
};

constexpr size_t kShortestMarkup = 5;

}  // namespace

// One pass over the '.'s, with the same answer as a search for each entry in
// table order: at each '.' only entries ahead of the best one found so far can
// still win, and none of them has occurred before.
static bool FindMediaExtension(const char* markup, size_t markupLength, size_t* dot, size_t* length) {
  size_t best = kMediaExtensionCount;
  const char* end = markup + markupLength;
  const char* from = markup;
  while (best > 0 && from < end) {
    const char* at = FindByte(from, size_t(end - from), '.');
    if (!at) break;
    size_t room = size_t(end - at);
    unsigned candidates = 0;
    if (room >= kShortestExtension) candidates = kBySecondByte.entries[uint8_t(at[1])] & ((1u << best) - 1);
    for (size_t i = 0; candidates; ++i, candidates >>= 1) {
      const Extension& extension = MediaExtensions[i];
      if (!(candidates & 1u) || extension.length > room) continue;
      if (memcmp(at + 2, extension.text + 2, extension.length - 2) != 0) continue;
      best = i;
      *dot = size_t(at - markup);
      break;
    }
    from = at + 1;
  }
  if (best == kMediaExtensionCount) return false;
  *length = MediaExtensions[best].length;
  return true;
}

static bool IsReferenceStart(char c) { return c == '"' || c == '=' || c == ' '; }
static bool IsReferenceEnd(char c) { return c == '"' || c == ' ' || c == '>'; }

bool ExtractMediaLink(const CodePage& codePage, const char* pageUrl, const char* markup, size_t markupLength,
                      char* output) {
  if (!pageUrl || !markup || !output) return false;
  if (markupLength < kShortestMarkup) return false;
  size_t dot = 0;
  size_t extensionLength = 0;
  if (!FindMediaExtension(markup, markupLength, &dot, &extensionLength)) return false;

  // The reference holds its extension, so a left delimiter further back than
  // the reference limit would make it too long anyway: look no further. The
  // first character of the markup is never a delimiter.
  size_t lowest = 1;
  if (dot + extensionLength > kWrittenReferenceLimit + lowest)
    lowest = dot + extensionLength - kWrittenReferenceLimit - 1;
  size_t start = 0;
  for (size_t i = dot; i > lowest && start == 0;) {
    --i;
    if (IsReferenceStart(markup[i])) start = i + 1;
  }
  if (start == 0) return false;

  size_t stop = start + kWrittenReferenceLimit + 1;
  if (stop > markupLength) stop = markupLength;
  size_t end = dot + extensionLength;
  while (end < stop && !IsReferenceEnd(markup[end])) ++end;
  size_t length = end - start;
  if (length > kWrittenReferenceLimit) return false;

  char reference[kMediaReferenceLimit + 1];
  if (!DecodeCharacterReferences(codePage, markup + start, length, reference, kMediaReferenceLimit, nullptr))
    return false;
  return ResolveUrl(pageUrl, reference, output);
}

static bool IsAbsolute(const char* reference) {
  for (const char* scheme : AbsoluteSchemes)
    if (strncmp(reference, scheme, strlen(scheme)) == 0) return true;
  return false;
}

// Up to, not including, the third '/': the scheme and host. All of it when
// there are fewer.
static size_t SchemeAndHostLength(const char* pageUrl, size_t pageLength) {
  size_t from = 0;
  for (int slashes = 0; slashes < 3; ++slashes) {
    const void* slash = memchr(pageUrl + from, '/', pageLength - from);
    if (!slash) return pageLength;
    from = size_t(static_cast<const char*>(slash) - pageUrl) + 1;
  }
  return from - 1;
}

// Up to and including the last '/' after the first character; without one,
// the first character alone.
static size_t DirectoryLength(const char* pageUrl, size_t pageLength) {
  for (size_t i = pageLength; i > 1;) {
    --i;
    if (pageUrl[i] == '/') return i + 1;
  }
  return pageLength < 1 ? pageLength : 1;
}

bool ResolveUrl(const char* pageUrl, const char* reference, char* output) {
  if (!pageUrl || !reference || !output) return false;
  size_t referenceLength = strlen(reference);
  if (IsAbsolute(reference)) {
    if (referenceLength > kAbsoluteUrlLimit) return false;
    memcpy(output, reference, referenceLength + 1);
    return true;
  }
  // The whole page URL counts, even the part that is not kept.
  size_t pageLength = strlen(pageUrl);
  if (pageLength + referenceLength > kAbsoluteUrlLimit) return false;
  size_t kept =
      reference[0] == '/' ? SchemeAndHostLength(pageUrl, pageLength) : DirectoryLength(pageUrl, pageLength);
  memcpy(output, pageUrl, kept);
  memcpy(output + kept, reference, referenceLength + 1);
  return true;
}
