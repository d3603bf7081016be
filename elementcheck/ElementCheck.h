// The element check's decision: what the component does with one page URL
// and one element's markup, as ANSI text. The anchor path first (the link,
// the rule lookup from the preset offsets, the link text, the pending task
// list), else the media path. CheckElement converts its arguments and acts on
// the answer; the rules checker explains the same answer. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handoff/TaskList.h"
#include "recognition/CodePage.h"
#include "siterules/ShowPosition.h"

// The element check's buffers: a page URL converted into kPageUrlSize bytes
// with its terminator, the link text cut to kLinkTextSize - 1 bytes, the
// media URL (ExtractMediaLink writes at most 1023 bytes of it).
constexpr size_t kPageUrlSize = 2048;
constexpr size_t kLinkTextSize = 100;
constexpr size_t kMediaUrlSize = 2048;

enum class ElementAction {
  kNothing,  // neither path takes the element: the list and the bar stay as they are
  kArm,      // pendingTaskList written: arm the bar at x, y
  kDismiss,  // taken, but its list cannot be handed over: the bar of the element before goes away
};

struct ElementDecision {
  ElementAction action;
  bool ignored;                  // an empty page URL or markup, or a page URL over its limit: not looked at
  bool anchor;                   // FindAnchorLink gave a link
  bool admitted;                 // a rule admitted the link; the media path is not tried
  bool mediaTried;               // the anchor path did not take the element
  bool media;                    // the markup names a media file, mediaUrl holds it
  int32_t x, y;                  // kArm: the offsets
  PendingListFault refusal;      // kDismiss: the field the task list reader would not read back
  char linkText[kLinkTextSize];  // admitted
  char mediaUrl[kMediaUrlSize];  // media
};

// Told what the decision finds on its way, for an explanation.
class ElementCheckObserver {
public:
  // The anchor's link, before the rules judge it.
  virtual void OnAnchorLink(const char* link) = 0;

protected:
  ~ElementCheckObserver() = default;
};

// page: terminated text. markup: markupLength bytes and a terminator, in
// codePage; it ends at its first zero byte. Writes pendingTaskList
// (kPendingTaskListSize bytes) only for kArm. observer may be null.
void DecideElement(const CodePage& codePage, const char* page, const char* markup, size_t markupLength,
                   char* pendingTaskList, ElementDecision* decision,
                   ElementCheckObserver* observer = nullptr);

// The anchor path alone: the rule lookup for link (as FindAnchorLink gives
// it, lower-cased), the link text of markup (may be empty), the pending task
// list with writtenLink (the link as the markup wrote it). False, with the
// decision's action kNothing, when no rule admits the link.
bool DecideAnchorLink(const CodePage& codePage, const char* page, const char* link, const char* writtenLink,
                      const char* markup, size_t markupLength, char* pendingTaskList,
                      ElementDecision* decision);

// False for a page URL that CheckElement's conversion refuses: empty, or too
// long for its buffer.
bool PageUrlFits(const char* page);

// OfferLink's decision for a link its caller names: kArm at the offsets of
// the media path, pendingTaskList (kPendingTaskListSize bytes) holding page,
// link and text; else kDismiss with it unchanged, for an empty page or link,
// a field the task list reader would not give back as it is (over its limit,
// holding U+0000 or "#@$@#", ending in "#@$@") or a list that does not fit.
// Each text is its length's bytes, then a terminator.
ElementAction DecideOfferedLink(const char* page, size_t pageLength, const char* link, size_t linkLength,
                                const char* text, size_t textLength, char* pendingTaskList);
