// The answers of KestrixBridge.exe, as bridge/Request.h gives them: UTF-8
// JSON objects of at most kAnswerLimit bytes.
#pragma once

#include <cstddef>
#include <string>

#include "bridge/Request.h"

// Far under the 1 MB that the browser takes from a host.
constexpr size_t kAnswerLimit = 4096;

std::string OkAnswer(const RequestId& id);
std::string TasksAnswer(const RequestId& id, size_t queued, size_t leftOut, bool handedOver);
// error is cut to fit the limit.
std::string ErrorAnswer(const RequestId& id, const std::string& error);
