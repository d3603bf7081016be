// The component object the browser creates: the scriptable interface
// IKestrixComponent and the record on which the float bar, the settings and
// the hand-off work. Steps of the other subsystems are members defined in
// their own folders (install/, floatbar/).
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/Path.h"
#include "component/CallBuffer.h"
#include "handoff/TaskList.h"
#include "recognition/CodePage.h"
#include "xpcom/nsCore.h"

// {9665161F-EED8-4333-8D71-131845CAA600}
constexpr nsIID kIKestrixComponentIID = {
    0x9665161F, 0xEED8, 0x4333, {0x8D, 0x71, 0x13, 0x18, 0x45, 0xCA, 0xA6, 0x00}};

class IKestrixComponent : public nsISupports {
public:
  NS_IMETHOD AddTasks(const nsAString& taskList, const nsAString& commitFlag) = 0;
  NS_IMETHOD CheckElement(const nsAString& pageUrl, const nsAString& markup) = 0;
  NS_IMETHOD HideFloatBar() = 0;
};

// {39035229-8712-45B7-A9DF-C03EA2F8803F}
constexpr nsIID kIKestrixComponent2IID = {
    0x39035229, 0x8712, 0x45B7, {0xA9, 0xDF, 0xC0, 0x3E, 0xA2, 0xF8, 0x80, 0x3F}};

// IKestrixComponent's slots, then these two.
class IKestrixComponent2 : public IKestrixComponent {
public:
  NS_IMETHOD HandOffTasks(const nsAString& taskList, PRBool commit, PRBool* handedOver) = 0;
  NS_IMETHOD OfferLink(const nsAString& pageUrl, const nsAString& linkUrl, const nsAString& linkText) = 0;
};

constexpr char kModuleFileName[] = "KestrixComponent.dll";
constexpr size_t kCommitFlagSize = 100;

class KestrixComponent final : public IKestrixComponent2 {
public:
  KestrixComponent();
  virtual ~KestrixComponent();

  NS_IMETHOD QueryInterface(const nsIID& iid, void** result) override;
  NS_IMETHOD_(uint32_t) AddRef() override;
  NS_IMETHOD_(uint32_t) Release() override;
  NS_IMETHOD AddTasks(const nsAString& taskList, const nsAString& commitFlag) override;
  NS_IMETHOD CheckElement(const nsAString& pageUrl, const nsAString& markup) override;
  NS_IMETHOD HideFloatBar() override;
  // The truth of the hand-off into *handedOver when it is given; NS_OK always.
  NS_IMETHOD HandOffTasks(const nsAString& taskList, PRBool commit, PRBool* handedOver) override;
  NS_IMETHOD OfferLink(const nsAString& pageUrl, const nsAString& linkUrl,
                       const nsAString& linkText) override;

  // Installation (install/InstallDirectory.cpp).
  bool ReadInstallDirectory();
  void LoadFloatBarSettings();

  // Float bar window (floatbar/FloatBarWindow.cpp).
  bool CreateFloatBar();
  void DestroyFloatBar();
  void PaintFloatBar();

  // Float bar scheduling and placement (floatbar/FloatBarSchedule.cpp).
  void ArmFloatBar(int32_t x, int32_t y);
  void StartShowDelay();
  void CancelShowDelay();
  void ShowFloatBar();
  void DismissFloatBar();

  // Float bar menu and switch-off (floatbar/FloatBarMenu.cpp).
  void ShowFloatBarMenu();
  void ConfirmDisableFloatBar();

  // The task list converted and handed to the agent: the hand-off's truth.
  bool HandOffList(const nsAString& taskList, bool commit);

  KestrixComponent(const KestrixComponent&) = delete;
  KestrixComponent& operator=(const KestrixComponent&) = delete;

  uint32_t refCount = 0;
  char installDir[kInstallDirSize] = {};
  HMODULE moduleHandle = nullptr;
  volatile UINT showTimerId = 0;
  HWND targetWindow = nullptr;
  HWND floatBarWindow = nullptr;
  HBITMAP bitmapNormal = nullptr;
  HBITMAP bitmapButtonDown = nullptr;
  HBITMAP bitmapMenuDown = nullptr;
  BOOL buttonDown = FALSE;
  BOOL menuDown = FALSE;
  HMENU menu = nullptr;
  int32_t showEnabled = 0;
  uint32_t showDelayMs = 0;
  char pendingTaskList[kPendingTaskListSize] = {};
  int32_t offsetX = 0;
  int32_t offsetY = 0;

  // Held by the timer callback around its post, and by the cancel after
  // timeKillEvent, so that no expiry outlives the object. Also guards
  // floatBarWindow's changes, which the callback reads.
  CRITICAL_SECTION showDelayLock;
  // Counts armings, under showDelayLock; an expiry carries it so that a
  // message of an earlier delay whose timer identity was reused shows nothing.
  uint32_t showDelaySerial = 0;
  // The pending delay's expiry has been posted, under showDelayLock.
  BOOL showDelayPosted = FALSE;
  // Site rules appended by this object's construction.
  uint32_t siteRuleSet = 0;
  // The system code page as construction found it: how its bytes make
  // characters, for every text function the operations call.
  CodePage codePage;
  // The markup and task list buffers of the operations, kept warm between calls.
  CallBufferKeeper callBuffers;
};

// UTF-16 argument to ANSI text in the system code page (codePage describes
// it), terminated, within destinationSize bytes; AnsiBufferSize(codePage,
// length) + 1 always suffices. A character the code page lacks goes as its
// UTF-8 bytes percent-encoded; nothing is replaced by a best-fit character.
// *convertedLength, when asked for, takes the number of bytes converted (the
// terminator not counted). False for an empty source, a failed conversion or
// a text that would not fit with its terminator.
bool ConvertToAnsi(const nsAString& source, const CodePage& codePage, char* destination,
                   size_t destinationSize, size_t* convertedLength = nullptr);

// As much of source as fits in limit bytes in whole characters (a character
// the code page lacks whole with its percent-encoded bytes), terminated, into
// destination (limit + 1 bytes); *convertedLength takes its bytes. True also
// for an empty source (empty text); false for a failed conversion.
bool ConvertToAnsiPrefix(const nsAString& source, const CodePage& codePage, char* destination, size_t limit,
                         size_t* convertedLength);
