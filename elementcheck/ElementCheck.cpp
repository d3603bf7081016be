/*
 * Turns one element, or a link named outright, into an arm or dismiss answer and the pending task
 * list behind it. DecideElement resets the decision, cuts the markup and tries DecideAnchorLink;
 * when there is no link or no rule admits it, it looks for a media link. Both paths end in Offer,
 * which maps the outcome of writing the list to the action. DecideOfferedLink does without
 * recognition and site rules and returns the action alone.
 */
#include "elementcheck/ElementCheck.h"

#include <cstring>

#include "handoff/TaskList.h"
#include "handoff/TaskListWriter.h"
#include "recognition/AnchorLink.h"
#include "recognition/ByteScan.h"
#include "recognition/MediaLink.h"
#include "siterules/SiteRuleMatch.h"

namespace {

void Start(ElementDecision* decision) {
  decision->action = ElementAction::kNothing;
  decision->ignored = decision->anchor = decision->admitted = false;
  decision->mediaTried = decision->media = false;
  decision->x = decision->y = kPresetOffset;
  decision->refusal = {PendingField::kPage, FieldFault::kNone};
  // One zero byte makes each buffer an empty string; the bytes after it stay as they were.
  decision->linkText[0] = '\0';
  decision->mediaUrl[0] = '\0';
}

// Arms with the list written, or dismisses: the bar must not hand over the element before this one.
void Offer(bool written, int32_t x, int32_t y, ElementDecision* decision) {
  decision->action = written ? ElementAction::kArm : ElementAction::kDismiss;
  decision->x = x;
  decision->y = y;
}

}  // namespace

// The strict comparison leaves room for the terminator: 2047 bytes fit, 2048 do not.
bool PageUrlFits(const char* page) { return page && page[0] && strlen(page) < kPageUrlSize; }

bool DecideAnchorLink(const CodePage& codePage, const char* page, const char* link, const char* writtenLink,
                      const char* markup, size_t markupLength, char* pendingTaskList,
                      ElementDecision* decision) {
  int32_t x = kPresetOffset;
  int32_t y = kPresetOffset;
  if (!LookupShowPosition(page, link, &x, &y)) return false;
  decision->admitted = true;
  ExtractLinkText(codePage, markup, markupLength, decision->linkText, kLinkTextSize - 1);
  Offer(WritePendingTaskList(pendingTaskList, page, writtenLink, decision->linkText, &decision->refusal), x, y,
        decision);
  // True even when the list was refused: a rule has claimed the element, so DecideElement must
  // stop at kDismiss and not go on to media.
  return true;
}

void DecideElement(const CodePage& codePage, const char* page, const char* markup, size_t markupLength,
                   char* pendingTaskList, ElementDecision* decision, ElementCheckObserver* observer) {
  Start(decision);
  // The text ends at its first zero byte, which only a U+0000 in the markup makes.
  const char* zero = markup ? FindByte(markup, markupLength, '\0') : nullptr;
  if (zero) markupLength = size_t(zero - markup);
  // The cut comes first, so markup starting with a zero byte has length 0 and is ignored here.
  if (!PageUrlFits(page) || !markup || markupLength == 0) {
    decision->ignored = true;
    return;
  }

  HeapText writtenLink;
  HeapText link = FindAnchorLink(codePage, markup, markupLength, &writtenLink);
  if (link) {
    decision->anchor = true;
    if (observer) observer->OnAnchorLink(link.get());
    if (DecideAnchorLink(codePage, page, link.get(), writtenLink.get(), markup, markupLength, pendingTaskList,
                         decision))
      return;
  }

  decision->mediaTried = true;
  decision->media = ExtractMediaLink(codePage, page, markup, markupLength, decision->mediaUrl);
  // The action is still kNothing from Start.
  if (!decision->media) return;
  Offer(WritePendingTaskList(pendingTaskList, page, decision->mediaUrl, "", &decision->refusal), kPresetOffset,
        kPresetOffset, decision);
}

ElementAction DecideOfferedLink(const char* page, size_t pageLength, const char* link, size_t linkLength,
                                const char* text, size_t textLength, char* pendingTaskList) {
  if (!page || !link || !text || pageLength == 0 || linkLength == 0) return ElementAction::kDismiss;
  // WritePendingTaskList gets no lengths, so a U+0000 inside a field would end it early; these
  // checks see the full length and refuse it beforehand.
  if (CheckTaskListField(page, pageLength, kReferringPageLimit) != FieldFault::kNone ||
      CheckTaskListField(link, linkLength, kUrlLimit) != FieldFault::kNone ||
      CheckTaskListField(text, textLength, kCommentLimit) != FieldFault::kNone)
    return ElementAction::kDismiss;
  if (!WritePendingTaskList(pendingTaskList, page, link, text)) return ElementAction::kDismiss;
  return ElementAction::kArm;
}
