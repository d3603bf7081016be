// One answer for every frame: the request decoded, checked and carried out
// on a BridgeTarget. Platform-free; the Windows program puts the component
// behind the target, the native tests a recording stand-in.
#pragma once

#include <string>

#include "bridge/Framing.h"
#include "bridge/HostFinding.h"
#include "bridge/Request.h"

class BridgeTarget {
public:
  // Each returns true once the call was made; false with *error saying why not.
  // Page and markup are the message's UTF-8 text.
  virtual bool CheckElement(const std::string& page, const std::string& markup, std::string* error) = 0;
  virtual bool HideFloatBar(std::string* error) = 0;
  // UTF-8 text of a message as the bytes the component works on (the system
  // code page); false when it cannot be converted.
  virtual bool ToComponentText(const std::string& utf8, std::string* text) = 0;
  // A task list of such bytes for HandOffTasks; *handedOver takes its answer.
  virtual bool AddTasks(const std::string& taskList, bool commit, bool* handedOver, std::string* error) = 0;
  // OfferLink with the message's UTF-8 page, link and text.
  virtual bool OfferLink(const std::string& page, const std::string& link, const std::string& text,
                         std::string* error) = 0;
  // What --check finds, for the status message.
  virtual std::vector<HostFinding> Status() = 0;
  // A check's "timing", before the check is carried out; only a timing log keeps it.
  virtual void NoteTiming(const RequestId& /*id*/, const std::string& /*timing*/) {}

protected:
  ~BridgeTarget() = default;
};

// The answer to frame (bridge/Request.h); empty for the end of the input, which gets none.
std::string AnswerFrame(const Frame& frame, BridgeTarget& target);
