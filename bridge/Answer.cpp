#include "bridge/Answer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using Json = nlohmann::json;

// An error text is cut to this many bytes: escaped as \uXXXX each, with the
// rest of the answer, they still fit.
constexpr size_t kErrorTextLimit = 512;
static_assert(kErrorTextLimit * 6 + 64 <= kAnswerLimit, "an error answer must fit the limit");

// Room for an answer but for its error text.
constexpr size_t kAnswerFrame = 64;

// The answers are written as text in their one order of fields: id, ok, then the rest.
static std::string Start(const RequestId& id, bool ok, size_t room) {
  std::string answer;
  answer.reserve(kAnswerFrame + room);
  answer += "{\"id\":";
  answer += id.present ? std::to_string(id.value) : "null";
  answer += ok ? ",\"ok\":true" : ",\"ok\":false";
  return answer;
}

// Printable ASCII but for the two that JSON escapes stands in a string as it is.
static bool NeedsEscaping(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return true;
  return false;
}

// As a JSON string, ASCII only, whatever the text holds; a byte that is not UTF-8 becomes U+FFFD.
static void AppendString(std::string* answer, const std::string& text) {
  if (!NeedsEscaping(text)) {
    *answer += '"';
    *answer += text;
    *answer += '"';
    return;
  }
  *answer += Json(text).dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

std::string OkAnswer(const RequestId& id) {
  std::string answer = Start(id, true, 0);
  answer += '}';
  return answer;
}

std::string TasksAnswer(const RequestId& id, size_t queued, size_t leftOut, bool handedOver) {
  std::string answer = Start(id, true, 0);
  answer += ",\"queued\":";
  answer += std::to_string(queued);
  answer += ",\"leftOut\":";
  answer += std::to_string(leftOut);
  answer += handedOver ? ",\"handedOver\":true" : ",\"handedOver\":false";
  answer += '}';
  return answer;
}

std::string ErrorAnswer(const RequestId& id, const std::string& error) {
  std::string answer = Start(id, false, std::min(error.size(), kErrorTextLimit));
  answer += ",\"error\":";
  if (error.size() > kErrorTextLimit)
    AppendString(&answer, error.substr(0, kErrorTextLimit));
  else
    AppendString(&answer, error);
  answer += '}';
  return answer;
}
