#include "component/KestrixComponent.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "component/CallBuffer.h"
#include "elementcheck/ElementCheck.h"
#include "handoff/AgentHandOff.h"
#include "recognition/SystemCodePage.h"
#include "siterules/SiteRuleList.h"

KestrixComponent::KestrixComponent() {
  InitializeCriticalSection(&showDelayLock);
  moduleHandle = GetModuleHandleA(kModuleFileName);
  codePage = SystemCodePage();
  siteRuleSet = NewSiteRuleSet();
  ReadInstallDirectory();
  LoadFloatBarSettings();
  CreateFloatBar();
}

KestrixComponent::~KestrixComponent() {
  CancelShowDelay();
  ClearSiteRules(siteRuleSet);
  DestroyFloatBar();
  DeleteCriticalSection(&showDelayLock);
}

nsresult __stdcall KestrixComponent::QueryInterface(const nsIID& iid, void** result) {
  if (!result) return NS_ERROR_NULL_POINTER;
  if (iid != kIKestrixComponentIID && iid != kIKestrixComponent2IID && iid != kISupportsIID) {
    *result = nullptr;
    return NS_ERROR_NO_INTERFACE;
  }
  AddRef();
  // One table serves all three: IKestrixComponent2's begins with the others'.
  *result = static_cast<IKestrixComponent2*>(this);
  return NS_OK;
}

uint32_t __stdcall KestrixComponent::AddRef() { return ++refCount; }

uint32_t __stdcall KestrixComponent::Release() {
  if (--refCount != 0) return refCount;
  refCount = 1;  // a reference taken and dropped during destruction cannot destroy twice
  delete this;
  return 0;
}

static bool IsCommitFlagTrue(const char* flag) { return flag[0] == '1' && flag[1] == '\0'; }

bool KestrixComponent::HandOffList(const nsAString& taskList, bool commit) {
  size_t listSize = AnsiBufferSize(codePage, taskList.Length()) + 100;
  CallBuffer list(callBuffers, listSize);
  if (!list.get()) return false;
  if (!ConvertToAnsi(taskList, codePage, list.get(), listSize)) return false;
  return AgentHandOff(list.get(), commit);
}

nsresult __stdcall KestrixComponent::AddTasks(const nsAString& taskList, const nsAString& commitFlag) {
  char flag[kCommitFlagSize];
  if (!ConvertToAnsi(commitFlag, codePage, flag, sizeof flag)) return NS_OK;
  HandOffList(taskList, IsCommitFlagTrue(flag));
  return NS_OK;
}

nsresult __stdcall KestrixComponent::HandOffTasks(const nsAString& taskList, PRBool commit,
                                                  PRBool* handedOver) {
  bool done = HandOffList(taskList, commit != 0);
  if (handedOver) *handedOver = done ? 1 : 0;
  return NS_OK;
}

nsresult __stdcall KestrixComponent::CheckElement(const nsAString& pageUrl, const nsAString& markup) {
  char page[kPageUrlSize];
  size_t pageLength = 0;
  if (!ConvertToAnsi(pageUrl, codePage, page, sizeof page, &pageLength)) return NS_OK;
  // A U+0000 would cut the page short: its list could not be handed over as it is.
  if (strlen(page) != pageLength) {
    DismissFloatBar();
    return NS_OK;
  }
  size_t markupSize = AnsiBufferSize(codePage, markup.Length()) + 1;
  CallBuffer text(callBuffers, markupSize);
  if (!text.get()) return NS_OK;
  size_t converted = 0;
  if (!ConvertToAnsi(markup, codePage, text.get(), markupSize, &converted)) return NS_OK;

  ElementDecision decision;
  DecideElement(codePage, page, text.get(), converted, pendingTaskList, &decision);
  text.reset();
  if (decision.action == ElementAction::kArm) ArmFloatBar(decision.x, decision.y);
  if (decision.action == ElementAction::kDismiss) DismissFloatBar();
  return NS_OK;
}

nsresult __stdcall KestrixComponent::HideFloatBar() {
  DismissFloatBar();
  return NS_OK;
}

nsresult __stdcall KestrixComponent::OfferLink(const nsAString& pageUrl, const nsAString& linkUrl,
                                               const nsAString& linkText) {
  // One byte over each field's limit: a longer text does not convert, and is refused.
  char page[kReferringPageLimit + 2];
  char link[kUrlLimit + 2];
  char text[kLinkTextSize];
  size_t pageLength = 0, linkLength = 0, textLength = 0;
  ElementAction action = ElementAction::kDismiss;
  if (ConvertToAnsi(pageUrl, codePage, page, sizeof page, &pageLength) &&
      ConvertToAnsi(linkUrl, codePage, link, sizeof link, &linkLength) &&
      ConvertToAnsiPrefix(linkText, codePage, text, kLinkTextSize - 1, &textLength))
    action = DecideOfferedLink(page, pageLength, link, linkLength, text, textLength, pendingTaskList);
  if (action == ElementAction::kArm)
    ArmFloatBar(kPresetOffset, kPresetOffset);
  else
    DismissFloatBar();
  return NS_OK;
}
