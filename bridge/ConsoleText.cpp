#include "bridge/ConsoleText.h"

#include "bridge/TextConversion.h"

bool WriteLine(DWORD standardHandle, const std::string& utf8) {
  HANDLE handle = GetStdHandle(standardHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  // Line ends as a text mode stream writes them.
  std::string lines;
  for (char c : utf8) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  lines += "\r\n";
  DWORD mode = 0, wrote = 0;
  if (GetConsoleMode(handle, &mode)) {
    std::wstring text;
    if (!Utf8ToUtf16(lines, &text)) return false;
    return WriteConsoleW(handle, text.data(), DWORD(text.size()), &wrote, nullptr) && wrote == text.size();
  }
  return WriteFile(handle, lines.data(), DWORD(lines.size()), &wrote, nullptr) && wrote == lines.size();
}
