#include "component/KestrixComponent.h"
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
