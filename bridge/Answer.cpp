#include "bridge/Answer.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// An error text is cut to this many bytes: escaped as \uXXXX each, with the
// rest of the answer, they still fit.
constexpr size_t kErrorTextLimit = 512;
static_assert(kErrorTextLimit * 6 + 64 <= kAnswerLimit, "an error answer must fit the limit");

static Json Start(const RequestId& id, bool ok) {
  Json answer = Json::object();
  if (id.present)
    answer["id"] = id.value;
  else
    answer["id"] = nullptr;
  answer["ok"] = ok;
  return answer;
}

// ASCII only, whatever the error text holds; a byte that is not UTF-8 becomes U+FFFD.
static std::string Dump(const Json& answer) {
  return answer.dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

std::string OkAnswer(const RequestId& id) { return Dump(Start(id, true)); }

std::string TasksAnswer(const RequestId& id, size_t queued, size_t leftOut) {
  Json answer = Start(id, true);
  answer["queued"] = queued;
  answer["leftOut"] = leftOut;
  return Dump(answer);
}

std::string ErrorAnswer(const RequestId& id, const std::string& error) {
  Json answer = Start(id, false);
  answer["error"] = error.size() > kErrorTextLimit ? error.substr(0, kErrorTextLimit) : error;
  return Dump(answer);
}
