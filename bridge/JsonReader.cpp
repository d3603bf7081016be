/*
 * Walks the input once from front to back, calling the handler as soon as each key, scalar or
 * bracket has been read. Reader keeps a cursor, the end and a string of open containers in place
 * of recursion, so nesting costs one byte a level rather than stack. The loop in Read alternates
 * between expecting a value and deciding what may follow one. Because calls go out during reading,
 * a handler may have received part of a text that is then refused, so what it gathered counts only
 * after kRead. Strings and keys are decoded into one shared buffer, which the next string
 * overwrites.
 */
#include "bridge/JsonReader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int HexDigit(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The caller has already joined surrogate pairs and refused lone ones, so no range is checked
// here. U+20AC, for example, takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(unsigned long code, std::string* out) {
  if (code < 0x80) {
    out->push_back(char(code));
  } else if (code < 0x800) {
    out->push_back(char(0xC0 | (code >> 6)));
    out->push_back(char(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(char(0xE0 | (code >> 12)));
    out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(char(0x80 | (code & 0x3F)));
  } else {
    out->push_back(char(0xF0 | (code >> 18)));
    out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(char(0x80 | (code & 0x3F)));
  }
}

// The length of the UTF-8 sequence at p, before end, as the reader takes one
// in a string; 0 when the bytes there are none.
size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
  unsigned char c = *p;
  if (c < 0x80) return 1;
  int more;
  unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
  // C0 and C1 could only start overlong forms of ASCII, and F5 upward would pass U+10FFFF, so
  // neither is a lead byte here.
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    // F0 80 to F0 8F would encode values below 0x10000 that fit three bytes; F4 90 would already
    // be U+110000.
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is tested first, so that a sequence cut off by the end is refused before p[1] is
  // read.
  if (end - p - 1 < more || p[1] < low || p[1] > high) return 0;
  for (int i = 2; i <= more; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return size_t(more) + 1;
}

class Reader {
public:
  Reader(const char* text, size_t size, JsonHandler& handler)
      : at(reinterpret_cast<const unsigned char*>(text)),
        end(reinterpret_cast<const unsigned char*>(text) + size),
        handler(handler) {
    // The input ends at its first NUL byte.
    if (const void* nul = memchr(text, '\0', size)) end = static_cast<const unsigned char*>(nul);
  }

  JsonRead Read(int depthLimit) {
    // No JSON value starts with EF, so an incomplete mark can be refused at once.
    if (at < end && *at == 0xEF) {
      if (end - at < 3 || at[1] != 0xBB || at[2] != 0xBF) return JsonRead::kNotJson;
      at += 3;
    }
    std::string open;  // the containers open, innermost last: '{' or '['
    for (;;) {
      // At a value.
      SkipSpace();
      if (at < end && (*at == '{' || *at == '[')) {
        bool object = *at == '{';
        // Tested before the handler hears of the container, and for empty ones too: with a limit
        // of 64, the 65th nested bracket gives kTooDeep.
        if (int(open.size()) >= depthLimit) return JsonRead::kTooDeep;
        ++at;
        handler.Open(object);
        SkipSpace();
        // An empty container is closed here and never pushed. It has to be caught before a value
        // or key is demanded, since the loop would refuse the bracket.
        if (at < end && *at == (object ? '}' : ']')) {
          ++at;
          handler.Close();
        } else {
          if (object && !KeyAndColon()) return JsonRead::kNotJson;
          open.push_back(object ? '{' : '[');
          continue;
        }
      } else if (!Scalar()) {
        return JsonRead::kNotJson;
      }
      // After a value: the next one of its container, or the containers' ends.
      for (;;) {
        SkipSpace();
        // With nothing open the top-level value is complete, and only white space may follow it.
        if (open.empty()) return at == end ? JsonRead::kRead : JsonRead::kNotJson;
        if (at == end) return JsonRead::kNotJson;
        bool object = open.back() == '{';
        if (*at == ',') {
          ++at;
          if (object) {
            SkipSpace();
            if (!KeyAndColon()) return JsonRead::kNotJson;
          }
          // Back to the outer loop, which insists on a value; that is what refuses the trailing
          // comma in "[1,]".
          break;
        }
        if (*at != (object ? '}' : ']')) return JsonRead::kNotJson;
        ++at;
        open.pop_back();
        handler.Close();
      }
    }
  }

private:
  void SkipSpace() {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
  }

  // Looks no further than the word: "truex" passes here and fails at the x, which cannot follow a
  // value.
  bool Take(const char* word, size_t length) {
    if (size_t(end - at) < length || memcmp(at, word, length) != 0) return false;
    at += length;
    return true;
  }

  bool KeyAndColon() {
    if (at == end || *at != '"' || !ScanString()) return false;
    // The handler may move the buffer's contents away, which does no harm because ScanString
    // clears it before each use.
    handler.Key(text);
    SkipSpace();
    if (at == end || *at != ':') return false;
    ++at;
    return true;
  }

  bool Scalar() {
    if (at == end) return false;
    switch (*at) {
      case '"':
        if (!ScanString()) return false;
        handler.String(text);
        return true;
      case 't':
        if (!Take("true", 4)) return false;
        handler.Boolean(true);
        return true;
      case 'f':
        if (!Take("false", 5)) return false;
        handler.Boolean(false);
        return true;
      case 'n':
        if (!Take("null", 4)) return false;
        handler.Null();
        return true;
      default:
        // Anything else must be a number, so a stray bracket or letter is refused there as well.
        return Number();
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  bool Number() {
    const unsigned char* start = at;
    bool negative = at < end && *at == '-';
    if (negative) ++at;
    if (at == end || !IsDigit(*at)) return false;
    const unsigned char* digits = at;
    // A leading zero ends the integer part. In "01" the number read is 0, and Read then refuses
    // the 1.
    if (*at == '0') {
      ++at;
    } else {
      while (at < end && IsDigit(*at)) ++at;
    }
    size_t integerDigits = size_t(at - digits);
    bool fraction = at < end && *at == '.';
    if (fraction) {
      ++at;
      if (at == end || !IsDigit(*at)) return false;
      while (at < end && IsDigit(*at)) ++at;
    }
    bool exponent = at < end && (*at == 'e' || *at == 'E');
    if (exponent) {
      ++at;
      if (at < end && (*at == '+' || *at == '-')) ++at;
      if (at == end || !IsDigit(*at)) return false;
      while (at < end && IsDigit(*at)) ++at;
    }
    // The largest 64-bit value has 20 digits, so longer integers skip the loop. "-0" is not taken
    // here and is reported through OtherNumber.
    if (!negative && !fraction && !exponent && integerDigits <= 20) {
      uint64_t value = 0;
      bool fits = true;
      for (const unsigned char* p = digits; p < at; ++p) {
        uint64_t digit = uint64_t(*p - '0');
        // Tested before multiplying, so the test itself cannot wrap. For 18446744073709551615 the
        // last step compares 1844674407370955161 with the same number and fits; with a final 6 the
        // bound drops by one and it does not.
        if (value > (UINT64_MAX - digit) / 10) fits = false;
        value = value * 10 + digit;
      }
      if (fits) {
        handler.Unsigned(value);
        return true;
      }
    }
    // Within 64 bits (19 digits at most here) no double overflows; past them,
    // and for every fraction or exponent, as the parser reads it with strtod.
    if (fraction || exponent || integerDigits > 19) {
      // strtod needs a terminating NUL, which the input does not promise, hence the copy. "1e400"
      // becomes infinity and is refused, while a number too small for a double stays finite and
      // passes.
      text.assign(reinterpret_cast<const char*>(start), size_t(at - start));
      if (!std::isfinite(strtod(text.c_str(), nullptr))) return false;
    }
    handler.OtherNumber();
    return true;
  }

  // Four hex digits after "\u"; -1 if they are not.
  long CodeUnit() {
    if (end - at < 4) return -1;
    long unit = 0;
    for (int i = 0; i < 4; ++i) {
      int digit = HexDigit(at[i]);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    // The cursor moves only once all four digits have proved good.
    at += 4;
    return unit;
  }

  // The string at the quote under at, decoded into text.
  bool ScanString() {
    ++at;
    text.clear();
    for (;;) {
      // Plain ASCII is appended a run at a time; only quotes, backslashes, control characters and
      // bytes from 0x80 leave this loop.
      const unsigned char* run = at;
      while (at < end && *at >= 0x20 && *at < 0x80 && *at != '"' && *at != '\\') ++at;
      text.append(reinterpret_cast<const char*>(run), size_t(at - run));
      if (at == end) return false;
      unsigned char c = *at++;
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c >= 0x80) {
        // The cursor has already passed the lead byte, so step back to measure the whole sequence.
        const unsigned char* lead = at - 1;
        size_t length = Utf8Length(lead, end);
        if (length == 0) return false;
        text.append(reinterpret_cast<const char*>(lead), length);
        at = lead + length;
        continue;
      }
      // An escape.
      if (at == end) return false;
      unsigned char e = *at++;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          text.push_back(char(e));
          continue;
        case 'b':
          text.push_back('\b');
          continue;
        case 'f':
          text.push_back('\f');
          continue;
        case 'n':
          text.push_back('\n');
          continue;
        case 'r':
          text.push_back('\r');
          continue;
        case 't':
          text.push_back('\t');
          continue;
        case 'u':
          break;
        default:
          return false;
      }
      long code = CodeUnit();
      if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return false;
      if (code >= 0xD800 && code <= 0xDBFF) {
        if (!Take("\\u", 2)) return false;
        long low = CodeUnit();
        if (low < 0xDC00 || low > 0xDFFF) return false;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
      AppendUtf8(static_cast<unsigned long>(code), &text);
    }
  }

  const unsigned char* at;
  const unsigned char* end;
  JsonHandler& handler;
  std::string text;  // the string or number being read
};

}  // namespace

// Covers all size bytes and, unlike Reader, does not stop at a NUL, which counts as a one-byte
// sequence.
bool IsJsonUtf8(const char* text, size_t size) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + size;
  while (p < end) {
    size_t length = Utf8Length(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

JsonRead ReadJson(const char* text, size_t size, int depthLimit, JsonHandler& handler) {
  return Reader(text, size, handler).Read(depthLimit);
}
