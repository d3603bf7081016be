#include "component/KestrixComponent.h"

#include <cstring>

#include "recognition/SystemCodePage.h"

bool ConvertToAnsi(const nsAString& source, const CodePage& codePage, char* destination,
                   size_t destinationSize, size_t* convertedLength) {
  uint32_t length = source.Length();
  if (length < 1 || length > 0x3FFFFFFF || !destination || destinationSize < 2) return false;
  const PRUnichar* data = source.BeginReading();
  if (!data) return false;
  return ConvertToSystemCodePage(codePage, reinterpret_cast<const wchar_t*>(data), length, destination,
                                 destinationSize, convertedLength);
}

bool ConvertToAnsiPrefix(const nsAString& source, const CodePage& codePage, char* destination, size_t limit,
                         size_t* convertedLength) {
  if (!destination || !convertedLength) return false;
  destination[0] = '\0';
  *convertedLength = 0;
  uint32_t length = source.Length();
  if (length == 0) return true;
  // Most texts fit whole.
  if (ConvertToAnsi(source, codePage, destination, limit + 1, convertedLength)) return true;
  const wchar_t* text = reinterpret_cast<const wchar_t*>(source.BeginReading());
  if (!text) return false;
  size_t written = 0;
  for (uint32_t at = 0; at < length;) {
    uint32_t units = 1;
    if (text[at] >= 0xD800 && text[at] <= 0xDBFF && at + 1 < length && text[at + 1] >= 0xDC00 &&
        text[at + 1] <= 0xDFFF)
      units = 2;
    char one[kPercentEncodedLimit + 4];
    size_t bytes = 0;
    if (!ConvertToSystemCodePage(codePage, text + at, units, one, sizeof one, &bytes)) return false;
    if (bytes > limit - written) break;
    memcpy(destination + written, one, bytes);
    written += bytes;
    at += units;
  }
  destination[written] = '\0';
  *convertedLength = written;
  return true;
}
