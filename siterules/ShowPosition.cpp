/*
 * Reads up to two comma-separated integers from a bounded text, storing each offset only once its
 * integer has been read in full.
 */
#include "siterules/ShowPosition.h"

namespace {

bool IsScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Reader {
public:
  Reader(const char* text, size_t size) : text(text), size(size) {}

  size_t Position() const { return at; }
  // The end of the text and a terminator inside it look alike, so every loop stops at either.
  char Peek() const { return at < size ? text[at] : '\0'; }

  bool Take(char c) {
    // Refusing '\0' keeps the position from moving past the end.
    if (c == '\0' || Peek() != c) return false;
    ++at;
    return true;
  }

  // One "%d": white space, a sign, then at least one digit; every digit is
  // taken, as scanf takes them, and the value saturates.
  bool ReadInteger(int32_t* value) {
    while (IsScanSpace(Peek())) ++at;
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
      negative = Peek() == '-';
      ++at;
    }
    if (!IsDigit(Peek())) return false;
    // The negative range reaches one further: 2147483648 is allowed after a minus sign.
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
    int64_t magnitude = 0;
    while (IsDigit(Peek())) {
      // Growth stops once past the limit, so 64 bits suffice: "-9999999999" ends as -2147483648.
      if (magnitude <= limit) magnitude = magnitude * 10 + (Peek() - '0');
      ++at;
    }
    if (magnitude > limit) magnitude = limit;
    *value = int32_t(negative ? -magnitude : magnitude);
    return true;
  }

private:
  const char* text;
  size_t size;
  size_t at = 0;
};

}  // namespace

int ScanShowPosition(const char* text, size_t size, int32_t* x, int32_t* y, size_t* end) {
  *end = 0;
  if (!text) return 0;
  Reader reader(text, size);
  int32_t value = 0;
  if (!reader.ReadInteger(&value)) return 0;
  *x = value;
  *end = reader.Position();
  // No white space is skipped before the comma: "12 ,3" gives only 12, while "12, 3" gives both.
  if (!reader.Take(',')) return 1;
  if (!reader.ReadInteger(&value)) return 1;
  *y = value;
  *end = reader.Position();
  return 2;
}

void ReadShowPosition(const char* text, size_t size, int32_t* x, int32_t* y) {
  size_t end = 0;
  ScanShowPosition(text, size, x, y, &end);
}
