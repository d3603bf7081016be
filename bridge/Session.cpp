#include "bridge/Session.h"

#include <vector>

#include "bridge/Answer.h"
#include "bridge/Request.h"
#include "handoff/TaskList.h"
#include "handoff/TaskListWriter.h"

static const char* PageFaultText(FieldFault fault) {
  switch (fault) {
    case FieldFault::kOverLimit:
      return "page is over 1023 bytes in the system code page";
    case FieldFault::kHoldsNul:
      return "page holds U+0000";
    case FieldFault::kHoldsSeparator:
      return "page holds \"#@$@#\"";
    case FieldFault::kEndsLikeSeparator:
      return "page ends in \"#@$@\"";
    case FieldFault::kNone:
      break;
  }
  return "page cannot be written";
}

static std::string AddTasks(const RequestId& id, const Request& request, BridgeTarget& target) {
  std::string page;
  if (!target.ToComponentText(request.page, &page)) return ErrorAnswer(id, "page cannot be converted");
  // A link that cannot be converted is left out, as one that cannot be written.
  size_t unconverted = 0;
  std::vector<TaskLink> links;
  links.reserve(request.links.size());
  for (const RequestLink& link : request.links) {
    TaskLink converted;
    if (!target.ToComponentText(link.url, &converted.url) ||
        !target.ToComponentText(link.comment, &converted.comment)) {
      ++unconverted;
      continue;
    }
    links.push_back(std::move(converted));
  }
  WrittenTaskList list;
  FieldFault pageFault = FieldFault::kNone;
  if (!WriteTaskList(page, links, &list, &pageFault)) return ErrorAnswer(id, PageFaultText(pageFault));
  size_t leftOut = list.leftOut + unconverted;
  // An empty list would only make the agent and let it go again.
  if (list.written == 0) return TasksAnswer(id, 0, leftOut, false);
  std::string error;
  bool handedOver = false;
  if (!target.AddTasks(list.text, request.commit, &handedOver, &error)) return ErrorAnswer(id, error);
  return TasksAnswer(id, list.written, leftOut, handedOver);
}

// A check's page becomes the referring page of the list a click on the bar
// hands over: it must be one the list carries as it is, like addTasks' page.
// A check refused for it offers nothing and takes away a bar offered before,
// as the component does for an element whose list would not fit.
static std::string Check(const RequestId& id, const Request& request, BridgeTarget& target) {
  std::string page, error;
  FieldFault fault = FieldFault::kNone;
  if (!target.ToComponentText(request.page, &page))
    error = "page cannot be converted";
  else if ((fault = CheckTaskListField(page, kReferringPageLimit)) != FieldFault::kNone)
    error = PageFaultText(fault);
  if (!error.empty()) {
    std::string ignored;
    target.HideFloatBar(&ignored);
    return ErrorAnswer(id, error);
  }
  if (!target.CheckElement(request.page, request.markup, &error)) return ErrorAnswer(id, error);
  return OkAnswer(id);
}

static std::string Carry(const DecodedRequest& decoded, BridgeTarget& target) {
  const Request& request = decoded.request;
  std::string error;
  switch (request.operation) {
    case Operation::kCheck:
      if (!request.timing.empty()) target.NoteTiming(decoded.id, request.timing);
      return Check(decoded.id, request, target);
    case Operation::kHide:
      if (!target.HideFloatBar(&error)) return ErrorAnswer(decoded.id, error);
      return OkAnswer(decoded.id);
    case Operation::kAddTasks:
      return AddTasks(decoded.id, request, target);
    case Operation::kOffer:
      if (!target.OfferLink(request.page, request.url, request.text, &error))
        return ErrorAnswer(decoded.id, error);
      return OkAnswer(decoded.id);
    case Operation::kStatus:
      return StatusAnswer(decoded.id, target.Status());
  }
  return ErrorAnswer(decoded.id, "unknown op");
}

std::string AnswerFrame(const Frame& frame, BridgeTarget& target) {
  RequestId none;
  switch (frame.status) {
    case FrameStatus::kEnd:
      return std::string();
    case FrameStatus::kTruncated:
      return ErrorAnswer(none, "input ended inside a message");
    case FrameStatus::kOverLimit:
      return ErrorAnswer(none, "message of " + std::to_string(frame.length) + " bytes is over the limit of " +
                                   std::to_string(kMessageLimit) + " bytes");
    case FrameStatus::kMessage:
      break;
  }
  DecodedRequest decoded = DecodeRequest(frame.payload);
  if (!decoded.error.empty()) return ErrorAnswer(decoded.id, decoded.error);
  return Carry(decoded, target);
}
