#include "tools/typelib/IdlReader.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads count hex digits at text[at], most significant first.
bool ReadHex(const std::string& text, size_t at, size_t count, uint32_t* value) {
  uint32_t result = 0;
  for (size_t i = 0; i < count; ++i) {
    int digit = HexValue(text[at + i]);
    if (digit < 0) return false;
    result = result << 4 | uint32_t(digit);
  }
  *value = result;
  return true;
}

// Tokens: identifiers, one-character punctuation, and the raw text between
// the parentheses of uuid(...), which the parser asks for by name.
class Scanner {
public:
  explicit Scanner(const std::string& text) : text(text) {}

  int Line() const { return line; }

  // Skips space, comments and preprocessor lines; false on an unclosed comment.
  bool SkipBlank(std::string* error) {
    while (at < text.size()) {
      char c = text[at];
      if (c == '\n') {
        ++line;
        ++at;
      } else if (IsSpace(c)) {
        ++at;
      } else if (c == '/' && Peek(1) == '/') {
        while (at < text.size() && text[at] != '\n') ++at;
      } else if (c == '/' && Peek(1) == '*') {
        int opened = line;
        at += 2;
        while (at < text.size() && !(text[at] == '*' && Peek(1) == '/')) {
          if (text[at] == '\n') ++line;
          ++at;
        }
        if (at >= text.size()) {
          *error = "line " + std::to_string(opened) + ": comment not closed";
          return false;
        }
        at += 2;
      } else if (c == '#' && AtLineStart()) {
        while (at < text.size() && text[at] != '\n') ++at;
      } else {
        return true;
      }
    }
    return true;
  }

  bool AtEnd() const { return at >= text.size(); }

  // The next token: an identifier, or one character; empty at the end.
  std::string Next() {
    if (at >= text.size()) return std::string();
    size_t start = at;
    if (IsAsciiLetter(text[at]) || text[at] == '_') {
      while (at < text.size() && IsIdentifierChar(text[at])) ++at;
    } else {
      ++at;
    }
    return text.substr(start, at - start);
  }

  // The text up to the next ')', which is consumed; false when none is on this line.
  bool UpToCloseParen(std::string* raw) {
    size_t close = at;
    while (close < text.size() && text[close] != ')' && text[close] != '\n') ++close;
    if (close >= text.size() || text[close] != ')') return false;
    *raw = text.substr(at, close - at);
    at = close + 1;
    return true;
  }

private:
  char Peek(size_t ahead) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }
  bool AtLineStart() const {
    for (size_t i = at; i > 0; --i) {
      char c = text[i - 1];
      if (c == '\n') return true;
      if (c != ' ' && c != '\t') return false;
    }
    return true;
  }

  const std::string& text;
  size_t at = 0;
  int line = 1;
};

class Parser {
public:
  Parser(const std::string& text, std::string* error) : scanner(text), error(error) {}

  bool Interfaces(std::vector<IdlInterface>* result) {
    for (;;) {
      if (!Blank()) return false;
      if (scanner.AtEnd()) break;
      IdlInterface read;
      if (!Attributes(&read) || !Declaration(*result, &read)) return false;
      result->push_back(read);
    }
    if (result->empty()) return Fail("no interface");
    return true;
  }

private:
  bool Blank() { return scanner.SkipBlank(error); }

  bool Fail(const std::string& what) {
    *error = "line " + std::to_string(scanner.Line()) + ": " + what;
    return false;
  }

  bool Token(std::string* token) {
    if (!Blank()) return false;
    *token = scanner.Next();
    if (token->empty()) return Fail("unexpected end of file");
    return true;
  }

  bool Expect(const char* wanted) {
    std::string token;
    if (!Token(&token)) return false;
    if (token != wanted) return Fail(std::string("expected \"") + wanted + "\", found \"" + token + "\"");
    return true;
  }

  bool Identifier(const char* what, std::string* name) {
    if (!Token(name)) return false;
    if (!IsAsciiLetter((*name)[0]) && (*name)[0] != '_')
      return Fail(std::string("expected ") + what + ", found \"" + *name + "\"");
    return true;
  }

  bool Attributes(IdlInterface* result) {
    if (!Expect("[")) return false;
    bool uuid = false;
    for (;;) {
      std::string name;
      if (!Identifier("an attribute", &name)) return false;
      if (name == "scriptable") {
        result->scriptable = true;
      } else if (name == "uuid") {
        if (!Expect("(")) return false;
        std::string raw;
        if (!scanner.UpToCloseParen(&raw)) return Fail("uuid( without its )");
        if (!ParseUuid(raw, &result->iid)) return Fail("\"" + raw + "\" is not a uuid");
        uuid = true;
      } else {
        return Fail("the attribute \"" + name + "\" is not supported");
      }
      std::string token;
      if (!Token(&token)) return false;
      if (token == "]") break;
      if (token != ",") return Fail("expected \",\" or \"]\", found \"" + token + "\"");
    }
    if (!uuid) return Fail("the interface has no uuid");
    return true;
  }

  bool Declaration(const std::vector<IdlInterface>& before, IdlInterface* result) {
    if (!Expect("interface")) return false;
    if (!Identifier("the interface name", &result->name)) return false;
    std::string token;
    if (!Token(&token)) return false;
    if (token != ":") return Fail("the interface names no parent");
    if (!Identifier("the parent interface", &result->parent)) return false;
    result->parentIid = kIdlRootUuid;
    if (result->iid == result->parentIid) return Fail("the interface has its parent's uuid");
    const IdlInterface* parent = nullptr;
    for (const IdlInterface& other : before) {
      if (other.name == result->name) return Fail("the interface \"" + result->name + "\" is declared twice");
      if (other.iid == result->iid) return Fail("the uuid of \"" + other.name + "\" is given again");
      if (other.name == result->parent) parent = &other;
    }
    inherited.clear();
    for (const IdlInterface* up = parent; up;) {
      for (const IdlMethod& method : up->methods) inherited.push_back(method.name);
      const IdlInterface* next = nullptr;
      for (const IdlInterface& other : before)
        if (other.name == up->parent) next = &other;
      up = next;
    }
    if (parent) {
      result->parentIid = parent->iid;
    } else if (result->parent != kIdlRootInterface) {
      return Fail("the parent \"" + result->parent +
                  "\" is not supported; only nsISupports or an interface declared before is");
    }
    if (!Expect("{")) return false;
    for (;;) {
      if (!Token(&token)) return false;
      if (token == "}") break;
      if (!Method(token, result)) return false;
    }
    return Expect(";");
  }

  bool Method(const std::string& returnType, IdlInterface* result) {
    if (returnType == "[") return Fail("method attributes are not supported");
    if (returnType == "attribute" || returnType == "readonly") return Fail("attributes are not supported");
    if (returnType == "const") return Fail("constants are not supported");
    if (returnType != kIdlVoidType && returnType != kIdlBooleanType)
      return Fail("the return type \"" + returnType + "\" is not supported");
    IdlMethod method;
    method.result = returnType;
    if (!Identifier("a method name", &method.name)) return false;
    for (const IdlMethod& other : result->methods)
      if (other.name == method.name) return Fail("the method \"" + method.name + "\" is declared twice");
    for (const std::string& other : inherited)
      if (other == method.name) return Fail("the method \"" + method.name + "\" is its parent's");
    if (!Expect("(")) return false;
    std::string token;
    if (!Token(&token)) return false;
    while (token != ")") {
      if (token != "in") return Fail("the parameter direction \"" + token + "\" is not supported");
      IdlParam param;
      if (!Identifier("a parameter type", &param.type)) return false;
      if (param.type != kIdlAStringType && param.type != kIdlBooleanType)
        return Fail("the type \"" + param.type + "\" is not supported");
      if (!Identifier("a parameter name", &param.name)) return false;
      method.params.push_back(param);
      if (!Token(&token)) return false;
      if (token == ",") {
        if (!Token(&token)) return false;
      } else if (token != ")") {
        return Fail("expected \",\" or \")\", found \"" + token + "\"");
      }
    }
    if (!Expect(";")) return false;
    result->methods.push_back(method);
    return true;
  }

  Scanner scanner;
  std::string* error;
  // The methods of the interface's parents, whose names it must not take.
  std::vector<std::string> inherited;
};

}  // namespace

bool ParseUuid(const std::string& text, IdlUuid* result) {
  // 8-4-4-4-12
  if (text.size() != 36) return false;
  for (size_t dash : {size_t(8), size_t(13), size_t(18), size_t(23)})
    if (text[dash] != '-') return false;
  uint32_t m0 = 0, m1 = 0, m2 = 0, byte = 0;
  if (!ReadHex(text, 0, 8, &m0) || !ReadHex(text, 9, 4, &m1) || !ReadHex(text, 14, 4, &m2)) return false;
  IdlUuid iid = {m0, uint16_t(m1), uint16_t(m2), {}};
  const size_t bytes[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, bytes[i], 2, &byte)) return false;
    iid.m3[i] = uint8_t(byte);
  }
  *result = iid;
  return true;
}

bool ReadIdlInterfaces(const std::string& text, std::vector<IdlInterface>* result, std::string* error) {
  std::vector<IdlInterface> read;
  Parser parser(text, error);
  if (!parser.Interfaces(&read)) return false;
  *result = read;
  return true;
}
