#include "component/KestrixComponent.h"

bool ConvertToAnsi(const nsAString& source, char* destination, size_t destinationSize,
                   size_t* convertedLength) {
  uint32_t length = source.Length();
  if (length < 1 || length > 0x3FFFFFFF || !destination || destinationSize < 2) return false;
  const PRUnichar* data = source.BeginReading();
  if (!data) return false;
  // Twice the length covers every character of a double-byte code page; a
  // fixed buffer offers only its own room, less the terminator.
  size_t room = size_t(length) * 2;
  if (room > destinationSize - 1) room = destinationSize - 1;
  int written = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(data), int(length),
                                    destination, int(room), nullptr, nullptr);
  if (written <= 0) return false;
  destination[written] = '\0';
  if (convertedLength) *convertedLength = size_t(written);
  return true;
}
