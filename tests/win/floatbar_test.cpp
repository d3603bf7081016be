// The float bar with real windows: its resources, pressed states and click,
// the delayed placement beside the pointer, the menu and the switch-off, and
// the race between the multimedia timer thread and the bar's own thread.
// The language pack's three bitmaps are solid colours, so pixels tell the
// bar's state.
// clang-format off
#include <windows.h>
#include <mmsystem.h>  // needs windows.h before it
// clang-format on

#include "floatbar/FloatBar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "component/KestrixComponent.h"
#include "handoff/TaskList.h"
#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "harness/LanguagePack.h"
#include "harness/MessagePump.h"
#include "harness/Pixels.h"
#include "harness/WindowSearch.h"
#include "tests/support/WindowWatch.h"

namespace {

// These go to WriteStandardLanguagePack in SetUp, so they are the size of the normal bitmap and,
// with it, of the bar. They differ on purpose-bearing ground from the 68 by 28 pixels of the
// dialog template, so the client size alone tells whether the bitmaps set the size. Presses aim at
// row kBarHeight / 2.
constexpr int kBarWidth = 60;
constexpr int kBarHeight = 24;
// Spelled with a hyphen where the menu resource has a slash. The menu test can therefore tell the
// text set when the pack offers none from a resource text that was left untouched.
constexpr char kBuiltInMenuText[] = "Disable Flash-Media Apperceive";
// ForeignWindow puts this on the command line of the second process, and main compares it with
// argv[1]; both sides have to use the same spelling.
constexpr char kForeignWindowSwitch[] = "--foreign-window";
// Screen coordinates, shared by the process that makes the window and the test that points at it.
// The fixture's browser window covers x 100 to 580 and y 100 to 420, so the two do not overlap and
// a pointer in here cannot hit the browser.
constexpr RECT kForeignWindowRect = {640, 420, 900, 620};

// An empty picture is turned down first, because the loop below would otherwise accept it for
// every colour.
bool Uniform(const Picture& picture, uint32_t colour) {
  if (picture.pixels.empty()) return false;
  for (uint32_t pixel : picture.pixels)
    if (pixel != colour) return false;
  return true;
}

std::string Hex(uint32_t colour) {
  char text[16];
  snprintf(text, sizeof text, "%06X", colour);
  return text;
}

// Posts the notification a real button sends its dialog. Posting lets the script's thread go on at
// once, while the dialog's own thread takes the message from its modal loop.
void ClickButton(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

// Expects the menu as loaded, not the popup: it goes to submenu 0 and reads that popup's first
// entry. The buffer holds more than the 250 characters of the longest text a test writes, so a cut
// at 199 is seen as the component made it, not as one made here.
std::string MenuItemText(HMENU menu) {
  char text[512] = {};
  GetMenuStringA(GetSubMenu(menu, 0), 0, text, sizeof text, MF_BYPOSITION);
  return text;
}

// Tests reason in client coordinates, but SetCursorPos and WindowFromPoint work in screen
// coordinates.
POINT ScreenPoint(HWND window, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(window, &point);
  return point;
}

// The bar's top-left corner in the client coordinates of window.
POINT CornerIn(HWND bar, HWND window) {
  RECT rect;
  GetWindowRect(bar, &rect);
  POINT corner = {rect.left, rect.top};
  ScreenToClient(window, &corner);
  return corner;
}

// Work a test posts to the browser's window, to run on the bar's thread
// inside whatever message loop is running then.
constexpr UINT kRunOnBrowserThread = WM_APP + 7;
// Holds one piece of work at a time. It is set before kRunOnBrowserThread is posted, and the
// closures given to it refer to locals of the test, so the message has to be handled before that
// test returns.
std::function<void()> browserThreadWork;

LRESULT CALLBACK BrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // With no work set, the message goes on to DefWindowProcA like any other.
  if (message == kRunOnBrowserThread && browserThreadWork) {
    browserThreadWork();
    // Emptied only after the call has returned, since the assignment destroys the closure that was
    // running. It also makes a second message of this kind do nothing.
    browserThreadWork = nullptr;
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A top-level window standing in for the browser's, with a child control.
class BrowserWindow {
public:
  BrowserWindow(int x, int y, int width, int height) {
    // A function-local static, so the class is registered once however many browser windows the
    // tests make; registering the same class name again would fail.
    static ATOM atom = [] {
      WNDCLASSA c = {};
      c.lpfnWndProc = BrowserProc;
      c.hInstance = GetModuleHandleA(nullptr);
      c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      c.hCursor = LoadCursor(nullptr, IDC_ARROW);
      c.lpszClassName = "KestrixTestBrowser";
      return RegisterClassA(&c);
    }();
    (void)atom;
    // WS_POPUP without a border makes the client area start at the window's own corner, which
    // SavesAPictureOfTheShownBar relies on when it uses client coordinates as pixel positions.
    // WS_CLIPCHILDREN keeps the white background from being painted over the bar while the bar is
    // a child of this window.
    window = CreateWindowExA(0, "KestrixTestBrowser", "browser", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x,
                             y, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // Holds the keyboard focus in the focus tests, and gives the pointer a child control to rest
    // on, which must lead to this top-level window and not to the control itself.
    edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 150, 24, window, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    PumpFor(20);
  }
  ~BrowserWindow() { Close(); }
  // Must run on the thread that made the window, as DestroyWindow requires. The edit control goes
  // with its parent, so its handle is only cleared. Clearing both lets the destructor follow an
  // explicit Close without destroying anything twice.
  void Close() {
    if (window) DestroyWindow(window);
    window = nullptr;
    edit = nullptr;
  }
  HWND window = nullptr;
  HWND edit = nullptr;
};

// Debugger output of this process, read back through a vectored handler.
class DebuggerOutput {
public:
  // Clears what an earlier object collected, so a text found later was written during this
  // object's life. The text is shared, so one object at a time is meant to exist.
  DebuggerOutput() {
    text().clear();
    handler = AddVectoredExceptionHandler(1, Seen);
  }
  ~DebuggerOutput() { RemoveVectoredExceptionHandler(handler); }
  // The handler is a plain function that gets no pointer to an object, so the collected text lives
  // in a static reached from both sides.
  static std::string& text() {
    static std::string seen;
    return seen;
  }

private:
  // Only listens: it copies the text that the record's second parameter points to and returns
  // EXCEPTION_CONTINUE_SEARCH for every exception, so handling goes on as if it were not
  // installed.
  static LONG CALLBACK Seen(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode == 0x40010006 && record->NumberParameters >= 2)
      text() += reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  void* handler;
};

class FloatBarTest : public ::testing::Test {
protected:
  // The order counts. The library must be loaded before a component is made, since the bar's
  // dialog and menu come from it; the files, the registry entry and the language pack must be
  // there before construction reads them. An assertion that fails here returns early with later
  // pointers still null, which TearDown allows for.
  void SetUp() override {
    dll = LoadLibraryA((ProgramFolder() + "KestrixComponent.dll").c_str());
    ASSERT_NE(dll, nullptr);
    ASSERT_TRUE(agent.Loaded());
    agent.Reset();
    tree.WriteStandardFiles(1, 500);
    // Other and the section Elsewhere exist to prove that switching the bar off rewrites Show and
    // nothing else. Delay is 500 here while the component below gets 30, so tests do not depend on
    // the value in the file.
    tree.Write("UserConfig.ini",
               "[PluginIEFloatBar]\r\nShow=1\r\nDelay=500\r\nOther=kept\r\n[Elsewhere]\r\nKey=Value\r\n");
    ASSERT_TRUE(tree.PointRegistryHere());
    WriteStandardLanguagePack(tree, kBarWidth, kBarHeight);
    browser = new BrowserWindow(100, 100, 480, 320);
    // The focus tests compare against exactly this state: the browser in the foreground and its
    // edit control focused.
    SetForegroundWindow(browser->window);
    SetFocus(browser->edit);
    PumpFor(20);
    component = NewComponent(30);
  }

  // The component goes first, while the window its bar may be a child of still exists, then the
  // browser, and the library last. Tests in which the script's reference is released set component
  // to null, so it is not released twice here.
  void TearDown() override {
    if (component) component->Release();
    component = nullptr;
    delete browser;
    PumpFor(10);
    if (dll) FreeLibrary(dll);
  }

  // The settings a working install would give, whatever construction read.
  KestrixComponent* NewComponent(uint32_t delayMs) {
    // The caller gets one reference and has to release it. The fields are overwritten after
    // construction, and CreateFloatBar is then called so that the bitmaps are looked up under the
    // install folder just set.
    auto* made = new KestrixComponent();
    made->AddRef();
    snprintf(made->installDir, sizeof made->installDir, "%s", tree.Root().c_str());
    made->showEnabled = 1;
    made->showDelayMs = delayMs;
    made->CreateFloatBar();
    return made;
  }

  // Read from the component at each use and not kept, because the bar is a child of another
  // window, dies with it and is then made again under a new handle.
  HWND Bar() const { return component->floatBarWindow; }
  bool BarVisible() const { return Bar() && IsWindowVisible(Bar()); }
  Picture BarPicture() const { return CaptureWindow(Bar()); }

  // Arms over the browser's client point (x, y) and waits for the bar.
  bool ShowBarAt(int x, int y, int offsetX = 5, int offsetY = 5) {
    // The pointer moves before the arming, because ArmFloatBar picks the target window from where
    // the pointer is at that moment. The position is read again at expiry, so the pointer has to
    // stay put until the bar shows.
    POINT at = ScreenPoint(browser->window, x, y);
    SetCursorPos(at.x, at.y);
    component->ArmFloatBar(offsetX, offsetY);
    return PumpUntil([&] { return BarVisible(); }, 3000);
  }

  // When the bar showed, pumping until it does; a negative time when it did not within timeoutMs.
  double PumpUntilShownAt(double timeoutMs) {
    // The time is taken inside the condition, the moment it first holds, so the rest of the
    // pumping does not add to it. It comes from NowMs, the clock callers use for the arming time,
    // so the two can be subtracted.
    double shown = -1;
    PumpUntil(
        [&] {
          if (!BarVisible()) return false;
          shown = NowMs();
          return true;
        },
        timeoutMs);
    return shown;
  }

  // SendMessageA runs the bar's window procedure before it returns, so state and pixels can be
  // checked on the next line. For the same reason Release on the arrow does not return until the
  // menu has closed, which is why such tests need a ModalDriver on another thread.
  void Press(int x) { SendMessageA(Bar(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, kBarHeight / 2)); }
  void Release(int x) { SendMessageA(Bar(), WM_LBUTTONUP, 0, MAKELPARAM(x, kBarHeight / 2)); }

  std::string Settings(const char* section, const char* key) const {
    char value[64] = {};
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value,
                             (tree.Root() + "UserConfig.ini").c_str());
    return value;
  }

  HMODULE dll = nullptr;
  ComApartment apartment;
  StandInAgentHandle agent;
  InstallTree tree;
  BrowserWindow* browser = nullptr;
  KestrixComponent* component = nullptr;
};

// Needs no windows or component, so it does without the fixture and loads the library itself. The
// pointer from LockResource leads into the loaded module, so FreeLibrary has to come after the
// last read through words.
TEST(FloatBarResources, DialogTemplateAndMenuAreTheLibrarysOwn) {
  HMODULE dll = LoadLibraryA((ProgramFolder() + "KestrixComponent.dll").c_str());
  ASSERT_NE(dll, nullptr);
  HRSRC found = FindResourceA(dll, MAKEINTRESOURCEA(kFloatBarDialogId), MAKEINTRESOURCEA(5));  // RT_DIALOG
  ASSERT_NE(found, nullptr);
  const auto* words = static_cast<const WORD*>(LockResource(LoadResource(dll, found)));
  ASSERT_NE(words, nullptr);
  // DLGTEMPLATEEX, word by word (a DWORD field as its two words).
  const struct {
    const char* field;
    int at;
    WORD mask;
    int shift;
    WORD expected;
  } rows[] = {
      {"extended template", 0, 0xFFFF, 0, 1},
      {"signature", 1, 0xFFFF, 0, 0xFFFF},
      {"extended style, low", 4, 0xFFFF, 0, LOWORD(WS_EX_TOOLWINDOW)},
      {"extended style, high", 5, 0xFFFF, 0, HIWORD(WS_EX_TOOLWINDOW)},
      {"style, low", 6, 0xFFFF, 0, LOWORD(WS_CHILD | DS_SETFONT)},
      {"style, high", 7, 0xFFFF, 0, HIWORD(WS_CHILD | DS_SETFONT)},
      {"no controls", 8, 0xFFFF, 0, 0},
      {"x", 9, 0xFFFF, 0, 0},
      {"y", 10, 0xFFFF, 0, 0},
      {"width", 11, 0xFFFF, 0, 34},
      {"height", 12, 0xFFFF, 0, 15},
      {"no menu", 13, 0xFFFF, 0, 0},
      {"no window class", 14, 0xFFFF, 0, 0},
      {"empty title", 15, 0xFFFF, 0, 0},
      {"points", 16, 0xFFFF, 0, 10},
      {"weight", 17, 0xFFFF, 0, 0},
      {"not italic", 18, 0x00FF, 0, 0},
      {"DEFAULT_CHARSET", 18, 0xFF00, 8, 1},
  };
  // A row picks one word, masks it and shifts it down. Word 18 packs two byte fields: with the
  // value 0x0100, the mask 0x00FF gives 0 for italic, and 0xFF00 shifted by 8 gives 1 for the
  // character set. Full-word rows use 0xFFFF and no shift.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ((words[row.at] & row.mask) >> row.shift, row.expected);
  }
  // The typeface starts at word 19 only because menu, class and title are each a single zero word,
  // as the rows above check. The string is read up to its terminating zero.
  std::u16string face(reinterpret_cast<const char16_t*>(words + 19));
  EXPECT_EQ(face, u"System");

  HMENU menu = LoadMenuA(dll, MAKEINTRESOURCEA(kFloatBarMenuId));
  ASSERT_NE(menu, nullptr);
  char title[64] = {};
  GetMenuStringA(menu, 0, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "ToolBar");
  EXPECT_EQ(GetMenuItemCount(menu), 1);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 1);
  EXPECT_EQ(GetMenuItemID(popup, 0), UINT(kDisableFloatBarCommand));
  EXPECT_EQ(MenuItemText(menu), "Disable Flash/Media Apperceive");
  DestroyMenu(menu);
  FreeLibrary(dll);
}

// Covers both ends of the bar's life: what CreateFloatBar leaves in the fields, and that
// DestroyFloatBar takes all of it back.
TEST_F(FloatBarTest, CreatedHiddenAndSizedToTheNormalBitmap) {
  ASSERT_NE(Bar(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Bar()));
  // The window carries a pointer back to its object, so its messages can reach the object;
  // ABarThatOutlivesItsObjectKeepsNoPointerToIt checks that it is cleared in time.
  EXPECT_EQ(reinterpret_cast<KestrixComponent*>(GetWindowLongPtrA(Bar(), GWLP_USERDATA)), component);
  EXPECT_NE(component->bitmapNormal, nullptr);
  EXPECT_NE(component->bitmapButtonDown, nullptr);
  EXPECT_NE(component->bitmapMenuDown, nullptr);
  EXPECT_NE(component->menu, nullptr);
  EXPECT_FALSE(component->buttonDown);
  EXPECT_FALSE(component->menuDown);
  RECT window, client;
  GetWindowRect(Bar(), &window);
  GetClientRect(Bar(), &client);
  // The outer size and the client size are both equal to the bitmap's, so the bar has no border
  // and its picture covers it completely.
  EXPECT_EQ(window.right - window.left, kBarWidth);
  EXPECT_EQ(window.bottom - window.top, kBarHeight);
  EXPECT_EQ(client.right, kBarWidth);
  EXPECT_EQ(client.bottom, kBarHeight);

  HWND old = Bar();
  component->DestroyFloatBar();
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(component->floatBarWindow, nullptr);
  EXPECT_EQ(component->bitmapNormal, nullptr);
  EXPECT_EQ(component->bitmapButtonDown, nullptr);
  EXPECT_EQ(component->bitmapMenuDown, nullptr);
  EXPECT_EQ(component->menu, nullptr);
  // A second call finds nothing left and must leave the fields null. The fixture still releases
  // this same object afterwards.
  component->DestroyFloatBar();
  EXPECT_EQ(component->floatBarWindow, nullptr);
}

// CreateFloatBar reports failure when one of the three pictures cannot be loaded, yet the window
// stays and remains usable; only the menu and the sizing are left out.
TEST_F(FloatBarTest, AMissingBitmapLeavesTheWindowAtTemplateSizeWithoutMenu) {
  for (const char* missing : {"FloatBarBmp1", "FloatBarBmp2", "FloatBarBmp3"}) {
    SCOPED_TRACE(missing);
    std::string lines;
    for (const char* key : {"FloatBarBmp1", "FloatBarBmp2", "FloatBarBmp3"}) {
      // "FloatBarBmp" has eleven characters, so key[11] is the digit: FloatBarBmp2 gives bar2.bmp,
      // the name the standard pack uses. One key out of three is pointed at a file that does not
      // exist.
      std::string file = std::string("bar") + key[11] + ".bmp";
      lines += std::string(key) + "=" + (strcmp(key, missing) == 0 ? "absent.bmp" : file) + "\r\n";
    }
    WriteLanguageIni(tree, "English", lines);
    EXPECT_FALSE(component->CreateFloatBar());
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(component->menu, nullptr);
    // Both sides are yes or no: the normal bitmap is loaded exactly when the absent file is one of
    // the other two. Even then the size checked below is the template's, so the bitmap's size is
    // applied only once all three are there.
    EXPECT_EQ(strcmp(missing, "FloatBarBmp1") != 0, component->bitmapNormal != nullptr);
    RECT client;
    GetClientRect(Bar(), &client);
    EXPECT_EQ(client.right, 68);  // 34 by 15 dialog units of "System" 10 pt
    EXPECT_EQ(client.bottom, 28);
  }
  // It still shows, and its main area still hands the link over.
  ASSERT_TRUE(WritePendingTaskList(component->pendingTaskList, "http://p/", "http://h/f.zip", ""));
  // The bar tested here comes from the loop's last round, with FloatBarBmp3 absent and no menu.
  ASSERT_TRUE(ShowBarAt(200, 150));
  Press(10);
  Release(10);
  EXPECT_NE(agent.Journal().find(L"CommitBatch 0"), std::wstring::npos);
}

TEST_F(FloatBarTest, PressesOnTheLastNineColumnsAreOnTheArrow) {
  ASSERT_TRUE(ShowBarAt(200, 150));
  // Runs over x 48 to 59. The limit is x > 50, so 48, 49 and 50 belong to the main area and 51 to
  // 59 to the arrow.
  for (int x = kBarWidth - 12; x < kBarWidth; ++x) {
    SCOPED_TRACE("x " + std::to_string(x));
    // A press sets its own flag and leaves the other alone, so without clearing both, the result
    // of the column before would still be there.
    component->buttonDown = FALSE;
    component->menuDown = FALSE;
    Press(x);
    bool arrow = x > kBarWidth - 10;
    EXPECT_EQ(bool(component->menuDown), arrow);
    EXPECT_EQ(bool(component->buttonDown), !arrow);
  }
  component->buttonDown = FALSE;
  component->menuDown = FALSE;
}

// First sets the flags by hand and paints, to see which bitmap each combination selects, then
// checks that real presses lead to the same pictures.
TEST_F(FloatBarTest, EachPressedStateShowsItsBitmap) {
  ASSERT_TRUE(ShowBarAt(200, 150));
  struct Row {
    const char* name;
    BOOL buttonDown;
    BOOL menuDown;
    uint32_t colour;
  } rows[] = {
      {"unpressed", FALSE, FALSE, kNormalColour},
      {"main area", TRUE, FALSE, kButtonDownColour},
      {"arrow", FALSE, TRUE, kMenuDownColour},
      {"both: main area first", TRUE, TRUE, kButtonDownColour},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    component->buttonDown = row.buttonDown;
    component->menuDown = row.menuDown;
    // Paints directly, so the capture on the next line does not depend on the repaint timer.
    component->PaintFloatBar();
    Picture picture = BarPicture();
    ASSERT_EQ(picture.width, kBarWidth);
    ASSERT_EQ(picture.height, kBarHeight);
    // The larger FloatBarBmp2 differs beyond the bar's size: drawn from its top-left corner, cut.
    EXPECT_TRUE(Uniform(picture, row.colour))
        << Hex(picture.At(0, 0)) << " at 0,0, " << Hex(picture.At(kBarWidth - 1, kBarHeight - 1))
        << " at the opposite corner";
  }
  // A real press paints at once, without waiting for the repaint timer.
  component->buttonDown = FALSE;
  component->menuDown = FALSE;
  component->PaintFloatBar();
  Press(kBarWidth - 1);
  EXPECT_TRUE(Uniform(BarPicture(), kMenuDownColour));
  component->menuDown = FALSE;
  Press(1);
  EXPECT_TRUE(Uniform(BarPicture(), kButtonDownColour));
  component->buttonDown = FALSE;
}

TEST_F(FloatBarTest, PressAndReleaseOnTheMainAreaHandsTheLinkOverOnce) {
  ASSERT_TRUE(WritePendingTaskList(component->pendingTaskList, "http://page.example/",
                                   "http://host.example/a.zip", "the file"));
  ASSERT_TRUE(ShowBarAt(200, 150));
  MSG message;
  // Slept, not pumped: a timer that runs has a message waiting after this time, and PM_NOREMOVE
  // only looks at it.
  Sleep(150);
  EXPECT_TRUE(PeekMessageA(&message, Bar(), WM_TIMER, WM_TIMER, PM_NOREMOVE))
      << "repaint timer runs while shown";

  // A release with no press before it does nothing.
  Release(10);
  EXPECT_EQ(agent.Journal(), L"");
  EXPECT_TRUE(BarVisible());

  // A real press and release on the main area.
  RECT bar;
  GetWindowRect(Bar(), &bar);
  // Unlike Press, SendInput goes through the system's input queue, and the window under the
  // pointer gets the click. The pointer must therefore be over the bar before the input is sent.
  SetCursorPos(bar.left + 10, bar.top + kBarHeight / 2);
  INPUT clicks[2] = {};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, clicks, sizeof(INPUT)), 2u);
  // The click is handled while pumping, and the bar hides as part of it, so its disappearance
  // marks the point where the journal can be compared.
  ASSERT_TRUE(PumpUntil([&] { return !BarVisible(); }, 3000));
  // The number in brackets is the length of the text after it, as in [8]the file, and [0] stands
  // for an empty text. The single QueueTask line is what proves that the link was handed over
  // once.
  EXPECT_EQ(agent.Journal(),
            L"Create\n"
            L"QueueTask [25]http://host.example/a.zip [0] [0] [8]the file [20]http://page.example/ 1 0 5\n"
            L"CommitBatch 0\n"
            L"Release\n");
  EXPECT_FALSE(component->buttonDown);
  EXPECT_EQ(component->showTimerId, 0u);
  PumpFor(50);
  // Stopping a timer does not take back a WM_TIMER already in the queue, so what is left is
  // removed first. Anything that turns up after the following sleep would come from a timer still
  // running.
  while (PeekMessageA(&message, Bar(), WM_TIMER, WM_TIMER, PM_REMOVE)) {
  }
  Sleep(150);
  EXPECT_FALSE(PeekMessageA(&message, Bar(), WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "repaint timer stopped";
}

// Runs on a thread of its own while the bar's thread sits in a menu or a
// message box, and answers them.
class ModalDriver {
public:
  // Has to be constructed on the bar's thread, because that is whose id it records and whose
  // windows the script searches for. It is made before the press, as the press and release block
  // until the script has answered.
  explicit ModalDriver(std::function<void(ModalDriver&)> script)
      : barThread(GetCurrentThreadId()), worker([this, script] {
          script(*this);
          done = true;
        }) {}
  // Joins even when an assertion left the test early; destroying a std::thread that is still
  // joinable would end the program.
  ~ModalDriver() {
    if (worker.joinable()) worker.join();
  }
  // The bar's thread is back from the call the script drives.
  void CallerBack() { callerBack = true; }
  // Pumps while it waits, since the script may still depend on this thread handling messages.
  // After ten seconds it reports failure but joins all the same. The script's plain result fields
  // are to be read only after this, as the join is what makes them visible here.
  bool Finish() {
    callerBack = true;
    bool finished = PumpUntil([&] { return done.load(); }, 10000);
    if (worker.joinable()) worker.join();
    return finished;
  }

  // Answers Yes to any message box, whatever its caption, until the caller
  // is back, for cases that must ask nothing.
  void AnswerAnyQuestion() {
    // Polls until CallerBack is called, or for ten seconds at most. Saying Yes keeps an unexpected
    // question from blocking the bar's thread, and makes it visible twice over: in sawQuestion and
    // in the changed setting.
    double start = NowMs();
    while (!callerBack && NowMs() - start < 10000) {
      if (HWND question = FindThreadWindow(barThread, "#32770", nullptr)) {
        sawQuestion = true;
        ClickButton(question, IDYES);
      }
      Sleep(5);
    }
  }
  // Looks for the window class Windows uses for popup menus. The rectangle is taken while the menu
  // is open, since the window is gone by the time the test compares positions.
  HWND WaitForMenu(double timeoutMs = 10000) {
    HWND popup = WaitForThreadWindow(barThread, "#32768", nullptr, timeoutMs);
    if (popup) GetWindowRect(popup, &menuRect);
    return popup;
  }
  // Message boxes use the common dialog class, so the caption is what tells the expected question
  // from another dialog.
  HWND WaitForQuestion(double timeoutMs = 10000) {
    return WaitForThreadWindow(barThread, "#32770", kStandardForbidCaption, timeoutMs);
  }
  // Posts the pair a key stroke gives: a repeat count of 1, and for the release also the two top
  // bits for a key that was down and is now going up. The sleep gives the modal loop time to take
  // one key before the next, so Down has selected the entry when Return arrives.
  void Key(HWND window, WPARAM key) {
    PostMessageA(window, WM_KEYDOWN, key, 1);
    PostMessageA(window, WM_KEYUP, key, 0xC0000001);
    Sleep(30);
  }

  DWORD barThread;
  RECT menuRect = {};
  // Written by the script's thread without a lock; the test reads these after Finish has joined
  // that thread.
  bool sawMenu = false;
  bool sawQuestion = false;
  bool questionText = false;
  bool noIsDefault = false;
  HWND questionOwner = nullptr;

private:
  // Atomic because both threads use these two while the script runs, unlike the result fields
  // above.
  std::atomic<bool> callerBack{false};
  std::atomic<bool> done{false};
  // Must stay the last member. Members are initialised in the order they are declared, and the
  // thread starts at once, so everything the script touches has to exist before it.
  std::thread worker;
};

// One component serves all rows while the pack is rewritten between them, so the entry's text has
// to be looked up again each time the menu opens. Escape closes the menu without choosing, after
// which the bar must still be shown and nothing handed over.
TEST_F(FloatBarTest, ArrowOpensTheLocalizedMenuUnderTheBar) {
  std::string longText(250, 'm');
  struct Row {
    const char* name;
    std::string lines;
    std::string shown;
    bool fitsLeftOfTheBar;  // else the platform moves the menu onto the screen
  } rows[] = {
      {"localized", StandardTextLines(), kStandardMenuText, true},
      {"cut to 199 characters", "FloatBarMenu1=" + longText + "\r\n", longText.substr(0, 199), false},
      {"missing from the pack", "FloatBarForbidText=x\r\n", kBuiltInMenuText, true},
      {"empty in the pack", "FloatBarMenu1=\r\n", kBuiltInMenuText, true},
  };
  ASSERT_TRUE(ShowBarAt(400, 150));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteStandardLanguagePack(tree, kBarWidth, kBarHeight, row.lines);
    // The script is running before the press, because Release below stays inside the menu's own
    // message loop until somebody closes the menu.
    ModalDriver driver([](ModalDriver& d) {
      HWND popup = d.WaitForMenu();
      d.sawMenu = popup != nullptr;
      if (popup) d.Key(popup, VK_ESCAPE);
    });
    Press(kBarWidth - 3);
    Release(kBarWidth - 3);  // returns when the menu closes
    ASSERT_TRUE(driver.Finish());
    EXPECT_TRUE(driver.sawMenu);
    // The component's menu keeps its text after closing, so it can be read here: 250 letters in
    // the pack must come out as 199.
    EXPECT_EQ(MenuItemText(component->menu), row.shown);
    RECT bar;
    GetWindowRect(Bar(), &bar);
    // The menu's right edge lines up with the bar's. The long entry is too wide to extend that far
    // left, so for it only the top edge is compared.
    if (row.fitsLeftOfTheBar) {
      EXPECT_NEAR(driver.menuRect.right, bar.right, 2);
    }
    EXPECT_NEAR(driver.menuRect.top, bar.bottom, 2);
    EXPECT_FALSE(component->menuDown);
    EXPECT_TRUE(BarVisible());
    EXPECT_EQ(agent.Journal(), L"");
    PumpFor(20);
  }
}

TEST_F(FloatBarTest, ChoosingTheEntryAsksAndOnlyYesSwitchesTheBarOff) {
  std::string before = tree.Read("UserConfig.ini");
  // No has to come first: Yes switches the bar off for good, and no later round could show it
  // again.
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    ASSERT_TRUE(ShowBarAt(150, 150));
    ModalDriver driver([answer](ModalDriver& d) {
      HWND popup = d.WaitForMenu();
      d.sawMenu = popup != nullptr;
      if (!popup) return;
      // Opening the menu selects nothing, so Down moves to the only entry and Return chooses it.
      d.Key(popup, VK_DOWN);
      d.Key(popup, VK_RETURN);
      HWND question = d.WaitForQuestion();
      d.sawQuestion = question != nullptr;
      if (!question) return;
      d.questionText = HasChildWithText(question, kStandardForbidText);
      // The low four bits of a button's style hold its kind. With No as the default button, a
      // stray Return at the question leaves the bar switched on.
      d.noIsDefault = (GetWindowLongA(GetDlgItem(question, IDNO), GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
      d.questionOwner = GetWindow(question, GW_OWNER);
      ClickButton(question, answer);
    });
    Press(kBarWidth - 3);
    Release(kBarWidth - 3);
    ASSERT_TRUE(driver.Finish());
    EXPECT_TRUE(driver.sawMenu);
    EXPECT_TRUE(driver.sawQuestion);
    EXPECT_TRUE(driver.questionText);
    EXPECT_TRUE(driver.noIsDefault);
    EXPECT_EQ(driver.questionOwner, browser->window) << "owned by the bar's top-level window";
    PumpFor(20);
    if (answer == IDNO) {
      EXPECT_EQ(component->showEnabled, 1);
      // The whole file is compared, so after No it must not even have been written again in
      // another form.
      EXPECT_EQ(tree.Read("UserConfig.ini"), before);
      continue;
    }
    EXPECT_EQ(component->showEnabled, 0);
    // Only Show may change. The neighbouring keys and the other section must come through the
    // write as they were.
    EXPECT_EQ(Settings("PluginIEFloatBar", "Show"), "0");
    EXPECT_EQ(Settings("PluginIEFloatBar", "Delay"), "500");
    EXPECT_EQ(Settings("PluginIEFloatBar", "Other"), "kept");
    EXPECT_EQ(Settings("Elsewhere", "Key"), "Value");
    // Off for good: the bar stays until dismissed, and no arming shows it again.
    EXPECT_TRUE(BarVisible());
    component->HideFloatBar();
    EXPECT_FALSE(BarVisible());
    component->ArmFloatBar(5, 5);
    EXPECT_EQ(component->showTimerId, 0u);
    PumpFor(100);
    EXPECT_FALSE(BarVisible());
  }
}

// The component must hold itself alive across the message box. The only outside reference goes
// while the box is open, and the code after it still uses the object to store the answer.
TEST_F(FloatBarTest, ReleasedByTheScriptDuringTheQuestionLivesToTheEndOfTheStep) {
  ASSERT_TRUE(ShowBarAt(150, 150));
  HWND bar = Bar();
  KestrixComponent* released = component;
  std::atomic<bool> barAliveAfterRelease{false};
  std::atomic<bool> releasedInLoop{false};
  // Runs in BrowserProc, called from the message box's loop, so the release happens on the bar's
  // own thread in the middle of its call.
  browserThreadWork = [&] {
    released->Release();  // the script's last reference
    releasedInLoop = true;
    barAliveAfterRelease = IsWindow(bar) != FALSE;
  };
  HWND window = browser->window;
  ModalDriver driver([&](ModalDriver& d) {
    HWND popup = d.WaitForMenu();
    if (!popup) return;
    d.Key(popup, VK_DOWN);
    d.Key(popup, VK_RETURN);
    HWND question = d.WaitForQuestion();
    if (!question) return;
    // Answers only once the release has happened, or after five seconds. Answering at once could
    // let the step end first, and the case would not be tested.
    PostMessageA(window, kRunOnBrowserThread, 0, 0);
    double start = NowMs();
    while (!releasedInLoop && NowMs() - start < 5000) Sleep(5);
    ClickButton(question, IDYES);
  });
  Press(kBarWidth - 3);
  Release(kBarWidth - 3);
  component = nullptr;  // no longer the fixture's to release
  ASSERT_TRUE(driver.Finish());
  ASSERT_TRUE(releasedInLoop);
  EXPECT_TRUE(barAliveAfterRelease) << "the object went while its question was open";
  PumpFor(20);
  // Once the step is over, the object's own hold is gone and its bar with it. Show being 0 proves
  // that the answer was still acted on after the script's reference had gone.
  EXPECT_FALSE(IsWindow(bar)) << "the object outlived the step";
  EXPECT_EQ(Settings("PluginIEFloatBar", "Show"), "0");
}

// The script's last reference goes while the click's hand-off waits on the agent.
TEST_F(FloatBarTest, ReleasedByTheScriptDuringTheHandOffLivesToTheEndOfTheClick) {
  ASSERT_TRUE(WritePendingTaskList(component->pendingTaskList, "http://page.example/",
                                   "http://host.example/a.zip", "the file"));
  ASSERT_TRUE(ShowBarAt(200, 150));
  // The agent's hook takes a plain function and one pointer, so everything it needs and reports is
  // gathered in this struct, which outlives the click.
  struct During {
    KestrixComponent* component;
    HWND bar;
    bool released;
    bool barAliveAfterRelease;
  } during = {component, Bar(), false, false};
  agent.DuringQueueTask(
      [](void* context) {
        auto* d = static_cast<During*>(context);
        d->component->Release();
        d->released = true;
        d->barAliveAfterRelease = IsWindow(d->bar) != FALSE;
      },
      &during);
  Press(10);
  Release(10);
  component = nullptr;  // no longer the fixture's to release
  ASSERT_TRUE(during.released);
  EXPECT_TRUE(during.barAliveAfterRelease) << "the object went while its hand-off ran";
  // Checked without pumping in between: the bar must be gone by the time Release(10) returns, not
  // at some later message.
  EXPECT_FALSE(IsWindow(during.bar)) << "the object outlived the click";
  EXPECT_NE(agent.Journal().find(L"CommitBatch 0"), std::wstring::npos) << "the hand-off ran to its end";
}

// The script's last reference goes while the arrow's menu is open.
TEST_F(FloatBarTest, ReleasedByTheScriptDuringTheMenuLivesToTheEndOfTheClick) {
  ASSERT_TRUE(ShowBarAt(150, 150));
  HWND bar = Bar();
  KestrixComponent* released = component;
  std::atomic<bool> barAliveAfterRelease{false};
  std::atomic<bool> releasedInLoop{false};
  // Works through the menu's loop as the question's case does through the message box's; the
  // script waits for the release before it sends Escape.
  browserThreadWork = [&] {
    released->Release();
    releasedInLoop = true;
    barAliveAfterRelease = IsWindow(bar) != FALSE;
  };
  HWND window = browser->window;
  ModalDriver driver([&](ModalDriver& d) {
    HWND popup = d.WaitForMenu();
    if (!popup) return;
    PostMessageA(window, kRunOnBrowserThread, 0, 0);
    double start = NowMs();
    while (!releasedInLoop && NowMs() - start < 5000) Sleep(5);
    d.Key(popup, VK_ESCAPE);
  });
  Press(kBarWidth - 3);
  Release(kBarWidth - 3);  // returns when the menu closes
  component = nullptr;
  ASSERT_TRUE(driver.Finish());
  // Without this, a menu loop that never delivered the posted message would let the checks below
  // pass or fail for the wrong reason.
  ASSERT_TRUE(releasedInLoop) << "the menu's loop did not run the script's work";
  EXPECT_TRUE(barAliveAfterRelease) << "the object went while its menu was open";
  PumpFor(20);
  EXPECT_FALSE(IsWindow(bar)) << "the object outlived the click";
}

// Each row takes away one thing the question needs: its text, its caption or the whole pack. The
// component must then treat the command as not confirmed, since nobody was asked.
TEST_F(FloatBarTest, WithoutTheQuestionNothingIsAskedOrChanged) {
  std::string before = tree.Read("UserConfig.ini");
  struct Row {
    const char* name;
    std::string lines;
    bool pack;
  } rows[] = {
      {"no question text", "FloatBarForbidCaption=Kestrix button\r\n", true},
      {"empty question text", "FloatBarForbidText=\r\nFloatBarForbidCaption=Kestrix button\r\n", true},
      {"no caption", "FloatBarForbidText=Switch the floating button off?\r\n", true},
      {"no language pack", StandardTextLines(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteStandardLanguagePack(tree, kBarWidth, kBarHeight, row.lines);
    // Emptying the profile's settings file leaves no language chosen, though the pack's files are
    // still in place.
    if (!row.pack) tree.Write("Profiles\\UserConfig.ini", "");
    ModalDriver driver([](ModalDriver& d) { d.AnswerAnyQuestion(); });
    // Sends the command directly, leaving out the menu, so that only the question is under test.
    SendMessageA(Bar(), WM_COMMAND, kDisableFloatBarCommand, 0);
    // Ends the polling in AnswerAnyQuestion; without it, each row would wait out the full ten
    // seconds.
    driver.CallerBack();
    ASSERT_TRUE(driver.Finish());
    EXPECT_FALSE(driver.sawQuestion);
    EXPECT_EQ(component->showEnabled, 1);
    EXPECT_EQ(tree.Read("UserConfig.ini"), before);
  }
}

TEST_F(FloatBarTest, AQuestionThatCouldNotBeShownIsNoConfirmation) {
  std::string before = tree.Read("UserConfig.ini");
  // A message box whose owner is no window is refused: Windows answers 0, Wine -1.
  HWND stale = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Destroyed straight away, which leaves a handle that names no window.
  DestroyWindow(stale);
  // Checks the premise before the component is involved: the platform really does refuse such an
  // owner. Neither 0 nor -1 is IDYES, so only a comparison with exactly that value keeps a refusal
  // from counting as consent.
  int refused = MessageBoxA(stale, "probe", kStandardForbidCaption, MB_YESNO);
  ASSERT_TRUE(refused == 0 || refused == -1) << refused;
  ModalDriver driver([](ModalDriver& d) { d.AnswerAnyQuestion(); });
  HWND bar = component->floatBarWindow;
  // The stale handle stands in for the bar just for this call. The real one is put back at once,
  // so that TearDown destroys the real window.
  component->floatBarWindow = stale;
  component->ConfirmDisableFloatBar();
  component->floatBarWindow = bar;
  driver.CallerBack();
  ASSERT_TRUE(driver.Finish());
  EXPECT_FALSE(driver.sawQuestion);
  EXPECT_EQ(component->showEnabled, 1);
  EXPECT_EQ(tree.Read("UserConfig.ini"), before);
}

// The offsets 40 and 41 differ from the 5 and 5 of the first arming. Finding 5 in both fields
// afterwards proves that a switched-off arming returns before it stores anything.
TEST_F(FloatBarTest, SwitchedOffArmingDoesNothingButDismissStillHides) {
  ASSERT_TRUE(ShowBarAt(200, 150));
  component->showEnabled = 0;
  HWND target = component->targetWindow;
  component->ArmFloatBar(40, 41);
  EXPECT_EQ(component->showTimerId, 0u);
  EXPECT_EQ(component->targetWindow, target);
  EXPECT_EQ(component->offsetX, 5);
  EXPECT_EQ(component->offsetY, 5);
  component->DismissFloatBar();
  EXPECT_FALSE(BarVisible());
  component->ArmFloatBar(5, 5);
  PumpFor(150);
  EXPECT_FALSE(BarVisible());
}

// Both cases need the test's own wait to end well inside the delay; on a
// machine too loaded for that, the case is tried again.
constexpr int kAttempts = 3;

TEST_F(FloatBarTest, ArmingAgainRestartsTheDelay) {
  BrowserWindow other(620, 100, 300, 200);
  // The first arming would expire 500 ms after it was made, which is about 200 ms after the second
  // one. A bar that shows that early gives the old delay away.
  component->showDelayMs = 500;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    component->DismissFloatBar();
    POINT first = ScreenPoint(other.window, 50, 50);
    SetCursorPos(first.x, first.y);
    double armed = NowMs();
    component->ArmFloatBar(5, 5);
    PumpFor(300);
    POINT at = ScreenPoint(browser->window, 100, 100);
    SetCursorPos(at.x, at.y);
    double second = NowMs();
    // If the wait took over 450 ms, the first delay may already have run out and the checks would
    // say nothing, so the case starts again. The last attempt runs its checks whatever the time.
    if (second - armed > 450 && attempt < kAttempts) continue;
    EXPECT_FALSE(BarVisible());
    component->ArmFloatBar(30, -20);
    double shown = PumpUntilShownAt(5000);
    ASSERT_GE(shown, 0);
    // Allows two milliseconds for the timer's granularity.
    EXPECT_GE(shown - second, 500 - 2) << "shown too early: the first arming's delay";
    EXPECT_EQ(GetParent(Bar()), browser->window);
    POINT corner = CornerIn(Bar(), browser->window);
    EXPECT_EQ(corner.x, 100 + 30);
    EXPECT_EQ(corner.y, 100 - 20);
    EXPECT_EQ(component->showTimerId, 0u);
    // The pointer moves away and more than a whole delay passes. A second showing would follow the
    // pointer to x 250 + 30, so a corner still at 130 means there was none.
    POINT away = ScreenPoint(browser->window, 250, 200);
    SetCursorPos(away.x, away.y);
    PumpFor(600);
    EXPECT_EQ(CornerIn(Bar(), browser->window).x, 100 + 30) << "shown once only";
    return;
  }
}

TEST_F(FloatBarTest, DismissedWithinTheDelayNeverShows) {
  component->showDelayMs = 300;
  POINT at = ScreenPoint(browser->window, 100, 100);
  SetCursorPos(at.x, at.y);
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    component->DismissFloatBar();
    double armed = NowMs();
    component->ArmFloatBar(5, 5);
    ASSERT_NE(component->showTimerId, 0u);
    PumpFor(100);
    // Cancels through the method the script calls, which also has to report NS_OK when the bar is
    // still pending and not yet shown.
    EXPECT_EQ(component->HideFloatBar(), NS_OK);
    if (NowMs() - armed > 250 && attempt < kAttempts) continue;
    EXPECT_EQ(component->showTimerId, 0u);
    // Twice the delay, so an expiry that had not been cancelled would have come by now.
    PumpFor(600);
    EXPECT_FALSE(BarVisible());
    return;
  }
}

void CALLBACK IgnoreExpiry(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

// Makes and ends timer events until the next one would get identity want;
// Wine numbers them 16 apart, modulo 65536.
bool CycleTimerIdentitiesUpTo(UINT want) {
  for (int i = 0; i < 70000; ++i) {
    // A minute is far longer than the event lives, so it is ended before it can expire.
    UINT identity = timeSetEvent(60000, 0, IgnoreExpiry, 0, TIME_ONESHOT);
    if (!identity) return false;
    timeKillEvent(identity);
    if (((identity + 16) & 0xFFFF) == want) return true;
  }
  return false;
}

// Identities alone cannot tell old from new in the third case: the message waiting in the queue
// carries the same number as the new timer. The old expiry must still not be taken for the new
// one.
TEST_F(FloatBarTest, AnExpiryQueuedBeforeACancelNeverShows) {
  enum Then { kDismissAndArm, kArm, kDismissAndArmUnderTheSameIdentity };
  for (Then then : {kDismissAndArm, kArm, kDismissAndArmUnderTheSameIdentity}) {
    SCOPED_TRACE(then == kArm             ? "armed again"
                 : then == kDismissAndArm ? "dismissed, armed again"
                                          : "dismissed, armed under its identity");
    component->DismissFloatBar();
    POINT at = ScreenPoint(browser->window, 100, 100);
    SetCursorPos(at.x, at.y);
    component->showDelayMs = 10;
    component->ArmFloatBar(5, 5);
    UINT first = component->showTimerId;
    // The expiry posts; the bar's thread does not take it yet.
    MSG message;
    bool queued = false;
    // Peeks without removing or dispatching, so the expiry stays queued across the cancel, which
    // is the situation the test is after.
    for (double start = NowMs(); !queued && NowMs() - start < 3000; Sleep(1))
      queued = PeekMessageA(&message, Bar(), kShowDelayElapsedMessage, kShowDelayElapsedMessage, PM_NOREMOVE);
    ASSERT_TRUE(queued) << "the expiry was not queued before the cancel";
    if (then != kArm) component->DismissFloatBar();
    if (then == kDismissAndArmUnderTheSameIdentity) {
      ASSERT_TRUE(CycleTimerIdentitiesUpTo(first));
    }
    component->showDelayMs = 400;
    double armed = NowMs();
    component->ArmFloatBar(5, 5);
    if (then == kDismissAndArmUnderTheSameIdentity) {
      // Confirms that the identity really came back; otherwise this round would only repeat the
      // first.
      ASSERT_EQ(component->showTimerId, first);
    }
    double shown = PumpUntilShownAt(5000);
    ASSERT_GE(shown, 0);
    // A stale expiry would show the bar with the first pumped message, almost at once, instead of
    // after 400 ms.
    EXPECT_GE(shown - armed, 400 - 2);
  }
}

// The timer goes on expiring while nobody takes its message. Only one may be queued, or a busy
// thread would find a pile of them, each a possible showing.
TEST_F(FloatBarTest, AnExpiryPostsOnceHoweverLongTheBarsThreadIsBusy) {
  component->showDelayMs = 2;
  POINT at = ScreenPoint(browser->window, 100, 100);
  SetCursorPos(at.x, at.y);
  component->ArmFloatBar(5, 5);
  MSG message;
  for (double start = NowMs(); NowMs() - start < 3000; Sleep(1))
    if (PeekMessageA(&message, Bar(), kShowDelayElapsedMessage, kShowDelayElapsedMessage, PM_NOREMOVE)) break;
  Sleep(100);  // the event expires again and again meanwhile
  std::vector<MSG> posted;
  // Removes what is queued. With a 2 ms delay, 100 ms would leave dozens of messages if every
  // expiry posted one.
  while (PeekMessageA(&message, Bar(), kShowDelayElapsedMessage, kShowDelayElapsedMessage, PM_REMOVE))
    posted.push_back(message);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(UINT(posted[0].wParam), component->showTimerId);
  // The message was taken out of the queue above, so it is handed to the bar by hand. Handling it
  // both shows the bar and ends the timer.
  DispatchMessageA(&posted[0]);
  EXPECT_TRUE(BarVisible());
  EXPECT_EQ(component->showTimerId, 0u);
}

// This program carries a dialog 101 and a menu 102 of its own
// (floatbar_test.rc), which a lookup without a module would find.
TEST_F(FloatBarTest, WithoutTheLibrarysResourcesNothingIsArmed) {
  // Makes sure the trap is set: if this program had no such dialog, a lookup in the wrong module
  // would fail as well and the test would prove nothing.
  ASSERT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(kFloatBarDialogId), MAKEINTRESOURCEA(5)), nullptr);
  WindowWatch watch;
  component->moduleHandle = nullptr;  // as when the file bears another name
  EXPECT_FALSE(component->CreateFloatBar());
  EXPECT_EQ(component->floatBarWindow, nullptr);
  EXPECT_EQ(watch.Created(), 0) << "a window made from the host's own template";
  EXPECT_EQ(component->bitmapNormal, nullptr);
  EXPECT_EQ(component->menu, nullptr);
  // With no bar window, arming must start no timer, and hiding and painting must return without
  // touching a window.
  component->ArmFloatBar(5, 5);
  EXPECT_EQ(component->showTimerId, 0u);
  component->HideFloatBar();
  component->PaintFloatBar();
}

// Two moments matter: the window under the pointer at arming becomes the parent, and the pointer's
// position at expiry gives the place. Each row moves the pointer between the two.
TEST_F(FloatBarTest, ShownAtThePointerAtExpiryInTheWindowChosenAtArming) {
  BrowserWindow other(620, 100, 300, 200);
  struct Row {
    const char* name;
    HWND armOver;   // window whose client point (20, 20) the pointer rests on when arming
    HWND moveOver;  // and at expiry, client point (40, 30)
    int offsetX;
    int offsetY;
  } rows[] = {
      {"over a child control, still over the window", browser->edit, browser->window, 5, 5},
      {"moved to another window", browser->window, other.window, 5, 5},
      {"negative offsets", browser->window, browser->window, -20, -10},
  };
  // Long enough to move the pointer after arming and before the expiry.
  component->showDelayMs = 200;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    component->DismissFloatBar();
    POINT arm = ScreenPoint(row.armOver, 20, 20);
    SetCursorPos(arm.x, arm.y);
    component->ArmFloatBar(row.offsetX, row.offsetY);
    EXPECT_EQ(component->targetWindow, browser->window);
    POINT expiry = ScreenPoint(row.moveOver, 40, 30);
    SetCursorPos(expiry.x, expiry.y);
    ASSERT_TRUE(PumpUntil([&] { return BarVisible(); }, 3000));
    EXPECT_EQ(GetParent(Bar()), browser->window);
    POINT want = expiry;
    // The place is converted into the parent's coordinates even when the pointer has left it. In
    // the second row, screen point 660,130 is 560,30 for the browser, so the corner belongs at
    // 565,35, beyond the browser's right edge but still its child.
    ScreenToClient(browser->window, &want);
    POINT corner = CornerIn(Bar(), browser->window);
    EXPECT_EQ(corner.x, want.x + row.offsetX);
    EXPECT_EQ(corner.y, want.y + row.offsetY);
  }
}

// A window of another process: this program started again with a switch.
class ForeignWindow {
public:
  // Returns once the other process has its window, or after ten seconds. If the process cannot be
  // started, window and the handles stay null; the test asserts on the first and the destructor
  // checks the second.
  ForeignWindow() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // The path is quoted because it may contain spaces. CreateProcessA takes a writable command
    // line, hence the address of the string's own characters below.
    std::string command = std::string("\"") + path + "\" " + kForeignWindowSwitch;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
      return;
    double start = NowMs();
    while (!window && NowMs() - start < 10000) {
      window = FindThreadWindow(process.dwThreadId, "STATIC", "foreign");
      if (!window) Sleep(10);
    }
  }
  ~ForeignWindow() {
    if (!process.hProcess) return;
    // Ends the message loop in RunForeignWindow, so the process normally leaves by itself; it is
    // terminated only when that takes over three seconds.
    PostThreadMessageA(process.dwThreadId, WM_QUIT, 0, 0);
    if (WaitForSingleObject(process.hProcess, 3000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  HWND window = nullptr;
  PROCESS_INFORMATION process = {};
};

TEST_F(FloatBarTest, AWindowOfAnotherProcessGivesTheDesktop) {
  ForeignWindow foreign;
  ASSERT_NE(foreign.window, nullptr);
  PumpFor(20);
  // The other process's window must have appeared without taking the foreground, or the checks on
  // foreground and focus below would start from the wrong state.
  ASSERT_EQ(GetForegroundWindow(), browser->window);
  POINT at = {kForeignWindowRect.left + 50, kForeignWindowRect.top + 40};
  SetCursorPos(at.x, at.y);
  ASSERT_EQ(WindowFromPoint(at), foreign.window);
  // The bar is not made a child of another process's window; the desktop takes its place. Its
  // client coordinates are screen coordinates here, so the pointer at 690,460 with offsets 7 and 9
  // puts the corner at 697,469.
  EXPECT_EQ(FindTargetWindow(), GetDesktopWindow());
  component->ArmFloatBar(7, 9);
  EXPECT_EQ(component->targetWindow, GetDesktopWindow());
  ASSERT_TRUE(PumpUntil([&] { return BarVisible(); }, 3000));
  RECT bar;
  GetWindowRect(Bar(), &bar);
  EXPECT_EQ(bar.left, at.x + 7);
  EXPECT_EQ(bar.top, at.y + 9);
  // Being visible is not enough: the bar must also lie above the foreign window, so that a click
  // there reaches it.
  EXPECT_EQ(WindowFromPoint(POINT{bar.left + 2, bar.top + 2}), Bar());
  EXPECT_EQ(GetForegroundWindow(), browser->window);
  EXPECT_EQ(GetFocus(), browser->edit);

  // Nothing under the pointer but the desktop gives the desktop too.
  SetCursorPos(1000, 5);
  EXPECT_EQ(FindTargetWindow(), GetDesktopWindow());
}

TEST_F(FloatBarTest, ShowingTakesNeitherTheForegroundNorTheFocus) {
  ASSERT_EQ(GetForegroundWindow(), browser->window);
  ASSERT_EQ(GetFocus(), browser->edit);
  ASSERT_TRUE(ShowBarAt(200, 150));
  // Gives a late activation or focus change time to arrive before the state is compared.
  PumpFor(50);
  EXPECT_EQ(GetForegroundWindow(), browser->window);
  EXPECT_EQ(GetActiveWindow(), browser->window);
  EXPECT_EQ(GetFocus(), browser->edit);
}

// Leaves both pressed flags set, as presses without a release do, and arms again. Showing must
// reset them, or the bar would come up with a pressed picture.
TEST_F(FloatBarTest, ShownUnpressed) {
  ASSERT_TRUE(ShowBarAt(200, 150));
  Press(5);
  Press(kBarWidth - 2);  // pressed twice, never released over the bar
  ASSERT_TRUE(component->buttonDown && component->menuDown);
  component->ArmFloatBar(5, 5);
  // The bar is visible all along here, so the end of the timer is awaited and not the bar's
  // appearance.
  EXPECT_TRUE(PumpUntil([&] { return component->showTimerId == 0; }, 3000));
  EXPECT_FALSE(component->buttonDown);
  EXPECT_FALSE(component->menuDown);
  PumpFor(120);  // a repaint tick
  EXPECT_TRUE(Uniform(BarPicture(), kNormalColour)) << Hex(BarPicture().At(0, 0));
}

// Another language pack, made current once the object has been constructed.
void SwitchToAnotherLanguage(const InstallTree& tree) {
  // The pictures are 40 by 16, unlike the 60 by 24 of the first pack. A bar made again from the
  // pack now current would be caught by its size as well as by its colour.
  WriteLanguageConfig(tree, 1, "Other");
  tree.Write("Languages\\Other\\o1.bmp", InstallTree::SolidBitmap(40, 16, 0x10, 0x20, 0x30));
  tree.Write("Languages\\Other\\o2.bmp", InstallTree::SolidBitmap(40, 16, 0x40, 0x50, 0x60));
  tree.Write("Languages\\Other\\o3.bmp", InstallTree::SolidBitmap(40, 16, 0x70, 0x80, 0x90));
  WriteLanguageIni(tree, "Other", "FloatBarBmp1=o1.bmp\r\nFloatBarBmp2=o2.bmp\r\nFloatBarBmp3=o3.bmp\r\n");
}

// The bar is a child of the window it was last shown in, and dies with it.
TEST_F(FloatBarTest, ABarThatDiesWithItsParentIsMadeAgainAndKeepsWhatWasPending) {
  SwitchToAnotherLanguage(tree);
  struct Row {
    const char* name;
    bool pending;         // armed before the parent closes
    bool expiryPosted;    // and its expiry already posted to the bar that dies
    bool armOverClosing;  // armed over the window that closes
    bool shows;
  } rows[] = {
      {"idle: the next arming shows the new bar", false, false, false, true},
      {"pending for another window: it comes", true, false, false, true},
      {"pending, its expiry posted to the old bar: it comes", true, true, false, true},
      {"pending for the window that closed: dropped", true, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BrowserWindow closing(620, 100, 300, 200);
    POINT inClosing = ScreenPoint(closing.window, 50, 50);
    SetCursorPos(inClosing.x, inClosing.y);
    component->showDelayMs = 30;
    component->ArmFloatBar(5, 5);
    // Showing it here makes the bar a child of the window about to close. Dismissing only hides
    // it, so it still dies with that window.
    ASSERT_TRUE(PumpUntil([&] { return BarVisible() && GetParent(Bar()) == closing.window; }, 3000));
    component->DismissFloatBar();
    HWND first = Bar();

    POINT arm = ScreenPoint(row.armOverClosing ? closing.window : browser->window, 60, 60);
    SetCursorPos(arm.x, arm.y);
    // The delay must outlast the closing where the expiry is to come later, and be short where the
    // expiry has to be queued before the closing.
    component->showDelayMs = row.expiryPosted ? 10 : 300;
    if (row.pending) component->ArmFloatBar(7, 6);
    if (row.expiryPosted) {
      MSG message;
      bool posted = false;
      for (double start = NowMs(); !posted && NowMs() - start < 3000; Sleep(1))
        posted =
            PeekMessageA(&message, first, kShowDelayElapsedMessage, kShowDelayElapsedMessage, PM_NOREMOVE);
      ASSERT_TRUE(posted);
    }
    // Destroying the parent destroys the bar inside this call, so the new bar must already be
    // there on the next lines, with no message pumped in between.
    closing.Close();
    EXPECT_FALSE(IsWindow(first));
    ASSERT_NE(Bar(), nullptr) << "made again at once";
    EXPECT_NE(Bar(), first);
    EXPECT_FALSE(BarVisible());
    // A pending arming carries over to the new bar, even the one aimed at the closed window; that
    // one is dropped only when it expires, as the row that shows nothing checks after 500 ms.
    EXPECT_EQ(component->showTimerId != 0, row.pending);
    if (!row.pending) component->ArmFloatBar(7, 6);

    if (!row.shows) {
      PumpFor(500);
      EXPECT_FALSE(BarVisible());
      EXPECT_EQ(component->showTimerId, 0u);
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return BarVisible(); }, 3000));
    EXPECT_EQ(GetParent(Bar()), browser->window);
    POINT corner = CornerIn(Bar(), browser->window);
    EXPECT_EQ(corner.x, 60 + 7);
    EXPECT_EQ(corner.y, 60 + 6);
    // The pictures, size and menu of construction, not of the pack now current.
    RECT client;
    GetClientRect(Bar(), &client);
    EXPECT_EQ(client.right, kBarWidth);
    EXPECT_EQ(client.bottom, kBarHeight);
    PumpFor(120);
    EXPECT_TRUE(Uniform(BarPicture(), kNormalColour)) << Hex(BarPicture().At(0, 0));
    EXPECT_NE(component->menu, nullptr);
    component->DismissFloatBar();
  }
}

// Made on a thread of its own and released from this one: DestroyWindow
// refuses another thread's window, so the bar outlives its object, and its
// repaint timer goes on sending it messages.
TEST_F(FloatBarTest, ABarThatOutlivesItsObjectKeepsNoPointerToIt) {
  // Shared between the thread that owns the bar's window and the test's thread, hence the atomics.
  std::atomic<KestrixComponent*> made{nullptr};
  std::atomic<HWND> bar{nullptr};
  std::atomic<bool> released{false};
  std::atomic<bool> outlived{false};
  // Starts at a value other than 0, so that a 0 at the end must have been read from the window.
  std::atomic<LONG_PTR> userDataAfter{-1};
  std::thread owner([&] {
    KestrixComponent* component = NewComponent(30);
    bar = component->floatBarWindow;
    ShowWindow(bar, SW_SHOWNOACTIVATE);  // starts the repaint timer
    made = component;
    // Keeps handling messages until the release, as the window belongs to this thread and only it
    // can serve the window's timer.
    PumpUntil([&] { return released.load(); }, 10000);
    PumpFor(200);  // repaint ticks after the release
    // If the bar went with its object, there is no window left to ask; the assertion on outlived
    // reports that after the join.
    outlived = IsWindow(bar) != FALSE;
    if (!outlived) return;
    userDataAfter = GetWindowLongPtrA(bar, GWLP_USERDATA);
    DestroyWindow(bar);
  });
  for (double start = NowMs(); !made && NowMs() - start < 10000;) Sleep(5);
  if (made) made.load()->Release();
  // Set even when no component was made, so that the owner's thread does not wait out its limit
  // before the join.
  released = true;
  owner.join();
  ASSERT_NE(made.load(), nullptr);
  ASSERT_TRUE(outlived) << "DestroyWindow took another thread's window here";
  EXPECT_EQ(userDataAfter.load(), 0) << "the bar still points at the destroyed object";
}

// Neither 0 nor 2000000 ms is accepted by timeSetEvent. The component has to report that and stay
// disarmed, without showing at once or picking another delay.
TEST_F(FloatBarTest, ADelayTheTimerRefusesShowsNothing) {
  for (uint32_t delay : {0u, 2000000u}) {
    SCOPED_TRACE("Delay " + std::to_string(delay));
    // Made anew for each delay, which clears the text, so the message of the first round cannot
    // satisfy the second.
    DebuggerOutput output;
    component->showDelayMs = delay;
    component->ArmFloatBar(5, 5);
    EXPECT_EQ(component->showTimerId, 0u);
    EXPECT_NE(DebuggerOutput::text().find("timeSetEvent error"), std::string::npos) << DebuggerOutput::text();
    PumpFor(100);
    EXPECT_FALSE(BarVisible());
  }
}

// Delays of 1 to 3 ms against waits of 0 to 1.5 ms: expiries land before,
// during and after each dismiss, re-arming and destruction.
TEST_F(FloatBarTest, ArmDismissRearmAndDestroyRaceTheExpiry) {
  // A fixed seed gives the same sequence of steps in each run; the timing of the threads still
  // varies. The higher bits are used because the low ones of such a generator repeat quickly.
  uint32_t seed = 12345;
  auto random = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Spins for 0 to 1.5 ms, as Sleep is too coarse for such times. It pumps in about half the
  // cases, so an expiry is sometimes taken and sometimes left in the queue for the next step.
  auto wait = [&] {
    double ms = random(16) / 10.0;
    double start = NowMs();
    while (NowMs() - start < ms) {
    }
    if (random(2)) PumpMessages();
  };
  POINT at = ScreenPoint(browser->window, 100, 100);
  SetCursorPos(at.x, at.y);
  int arms = 0, destroyed = 0, shows = 0, showsAfterDismiss = 0, liveAfterDestroy = 0;
  double start = NowMs();
  while (arms < 2000) {
    auto* racing = new KestrixComponent();  // no pictures needed: quicker to make
    racing->AddRef();
    racing->showEnabled = 1;
    racing->showDelayMs = 1 + random(3);
    std::vector<UINT> identities;
    // Between 6 and 20 armings per object. The limit of 2000 is checked once per object, so the
    // total may go a little over it.
    for (int step = 6 + int(random(15)); step > 0; --step) {
      racing->ArmFloatBar(5, 5);
      ++arms;
      if (UINT identity = racing->showTimerId) identities.push_back(identity);
      wait();
      switch (random(3)) {
        case 0:
          racing->DismissFloatBar();
          wait();
          PumpMessages();
          // After a dismiss, a wait longer than some of the delays and a full pump, a visible bar
          // can only come from an expiry that got past the cancel.
          if (IsWindowVisible(racing->floatBarWindow)) ++showsAfterDismiss;
          break;
        case 1:
          break;  // armed again at once
        case 2:
          PumpMessages();
          if (IsWindowVisible(racing->floatBarWindow)) ++shows;
          break;
      }
    }
    wait();
    racing->Release();
    ++destroyed;
    // TIMERR_NOERROR means the event still existed. After the last release every identity this
    // object was given must be unknown to the system. No timer is made in between, so a hit cannot
    // be a newer event under an old number.
    for (UINT identity : identities)
      if (timeKillEvent(identity) == TIMERR_NOERROR) ++liveAfterDestroy;
    wait();
  }
  PumpMessages();
  printf("stress: %d armings, %d objects destroyed, %d seen shown, in %.0f ms\n", arms, destroyed, shows,
         NowMs() - start);
  // Guards the test itself: if no bar ever showed, the zero counts below would mean nothing.
  EXPECT_GT(shows, 0) << "the race never reached an expiry";
  EXPECT_EQ(showsAfterDismiss, 0);
  EXPECT_EQ(liveAfterDestroy, 0) << "a timer event outlived its object";
}

TEST_F(FloatBarTest, SavesAPictureOfTheShownBar) {
  ASSERT_TRUE(ShowBarAt(200, 150));
  PumpFor(120);
  RECT area;
  GetWindowRect(browser->window, &area);
  Picture picture = CaptureScreen(area);
  ASSERT_EQ(picture.width, area.right - area.left);
  POINT corner = CornerIn(Bar(), browser->window);
  // Looks one pixel inside two opposite corners and two pixels outside one of them, where the
  // browser's white background must still show.
  EXPECT_EQ(picture.At(corner.x + 1, corner.y + 1), kNormalColour);
  EXPECT_EQ(picture.At(corner.x + kBarWidth - 2, corner.y + kBarHeight - 2), kNormalColour);
  EXPECT_EQ(picture.At(corner.x - 2, corner.y - 2), 0xFFFFFFu);

  std::string folder = ProgramFolder() + "..\\artefacts\\";
  // The result is ignored, as the folder may already exist; if it could not be made, writing the
  // picture fails below.
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string path = folder + "floatbar-shown.png";
  ASSERT_TRUE(WritePng(path, picture));
  char full[MAX_PATH];
  GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  printf("artefact: %s\n", full);
}

// OfferLink: the bar for a link the caller names, armed as the media path
// arms it.
constexpr char16_t kOfferedPage[] = u"http://site.example/watch.html";
constexpr char16_t kOfferedLink[] = u"http://media.example/stream/v.webm";
// The layout of the pending list: page, a 1, link and text, each followed by the separator #@$@#.
// An offer has to produce exactly this string.
constexpr char kOfferedList[] =
    "http://site.example/watch.html#@$@#1#@$@#http://media.example/stream/v.webm#@$@#A video#@$@#";
constexpr wchar_t kOfferedJournal[] =
    L"Create\n"
    L"QueueTask [34]http://media.example/stream/v.webm [0] [0] [7]A video [30]http://site.example/watch.html "
    L"1 0 5\n"
    L"CommitBatch 0\n"
    L"Release\n";

// Moves the pointer from 30,30 to 140,90 between the offer and the expiry, so the corner at 145,95
// shows that an offer follows the pointer and uses the offset 5 both ways.
TEST_F(FloatBarTest, AnOfferedLinkShowsAtThePointerAfterTheDelayAndItsClickHandsItOver) {
  component->showDelayMs = 200;
  POINT arm = ScreenPoint(browser->window, 30, 30);
  SetCursorPos(arm.x, arm.y);
  double armed = NowMs();
  EXPECT_EQ(component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(u"A video")),
            NS_OK);
  // The list is complete as soon as OfferLink returns, before the bar shows; the click later reads
  // it from there.
  EXPECT_STREQ(component->pendingTaskList, kOfferedList);
  EXPECT_NE(component->showTimerId, 0u);
  EXPECT_EQ(component->targetWindow, browser->window);
  POINT expiry = ScreenPoint(browser->window, 140, 90);
  SetCursorPos(expiry.x, expiry.y);
  double shown = PumpUntilShownAt(3000);
  ASSERT_GE(shown, 0);
  EXPECT_GE(shown - armed, 200 - 2) << "shown before the delay";
  EXPECT_EQ(GetParent(Bar()), browser->window);
  POINT corner = CornerIn(Bar(), browser->window);
  EXPECT_EQ(corner.x, 140 + 5) << "the pointer at showing, plus 5";
  EXPECT_EQ(corner.y, 90 + 5);
  EXPECT_EQ(agent.Journal(), L"") << "nothing handed over before the click";

  Press(10);
  Release(10);
  EXPECT_EQ(agent.Journal(), kOfferedJournal);
  EXPECT_FALSE(BarVisible());
}

TEST_F(FloatBarTest, AnOfferTheHandOffWouldRefuseIsNotMadeAndTakesAwayTheOneBefore) {
  const std::u16string page = kOfferedPage;
  const std::u16string link = kOfferedLink;
  // The length rows are one over the limit: 20 characters plus 1004 make 1024. A field that ends
  // in #@$@ is refused because the separator after it would give #@$@#@$@#, where a split finds
  // its first match four characters early.
  struct Row {
    const char* name;
    std::u16string page, link, text;
  } rows[] = {
      {"an empty page", u"", link, u"A video"},
      {"an empty link", page, u"", u"A video"},
      {"a page over 1023 bytes", u"http://site.example/" + std::u16string(1004, u'p'), link, u""},
      {"a link over 1023 bytes", page, u"http://media.example/" + std::u16string(1003, u'l'), u""},
      // 1020 bytes under 1252, each of the nine of an encoded character counting.
      {"a page over its limit once percent-encoded", u"http://h/" + std::u16string(113, u'\uD55C'), link,
       u""},
      {"a page holding the separator", page + u"#@$@#1#@$@#http://evil.example/x.exe", link, u""},
      {"a page ending like the separator", page + u"#@$@", link, u""},
      {"a link holding the separator", page, link + u"#@$@#", u""},
      {"a link holding U+0000", page, link + std::u16string(1, u'\0') + u"x", u""},
      {"a text holding the separator", page, link, u"A #@$@# video"},
      {"a text ending like the separator", page, link, u"A video#@$@"},
      {"a text holding U+0000", page, link, u"A" + std::u16string(1, u'\0')},
  };
  component->showDelayMs = 30;
  for (const Row& row : rows) {
    // Each refusal is tried against a pending bar and a shown one; both have to go.
    for (bool shown : {false, true}) {
      SCOPED_TRACE(testing::Message() << row.name << (shown ? ", bar shown" : ", bar pending"));
      POINT at = ScreenPoint(browser->window, 100, 100);
      SetCursorPos(at.x, at.y);
      component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(u"A video"));
      ASSERT_NE(component->showTimerId, 0u);
      if (shown) ASSERT_TRUE(PumpUntil([&] { return BarVisible(); }, 3000));
      EXPECT_EQ(component->OfferLink(HostString(row.page), HostString(row.link), HostString(row.text)),
                NS_OK);
      // The refused offer leaves the earlier list as it was, yet takes its bar away, so the old
      // link cannot be clicked under the new circumstances.
      EXPECT_STREQ(component->pendingTaskList, kOfferedList);
      EXPECT_EQ(component->showTimerId, 0u);
      // A pending bar is watched for 100 ms, well past its delay of 30. A shown one must already
      // be hidden, so a short look is enough.
      EXPECT_FALSE(PumpUntil([&] { return BarVisible(); }, shown ? 20 : 100));
    }
  }
  EXPECT_EQ(agent.Journal(), L"");
}

TEST_F(FloatBarTest, AnOfferedTextIsCutToTheLinkTextsLimitInWholeCharacters) {
  const std::string page = "http://site.example/watch.html#@$@#1#@$@#http://media.example/stream/v.webm#@$@#";
  // The text holds 99 bytes. In the surrogate row, 85 letters and the 12 bytes of the encoded pair
  // make 97, which leaves room for two letters of the tail. In the row before it, 95 and 9 exceed
  // the limit, and the cut ends the text there, though the letters after it would have fitted.
  struct Row {
    const char* name;
    std::u16string text;
    std::string kept;
  } rows[] = {
      {"empty", u"", ""},
      {"99 bytes", std::u16string(99, u'x'), std::string(99, 'x')},
      {"over 99 bytes", std::u16string(150, u'y'), std::string(99, 'y')},
      // Under 1252 the character goes as nine bytes, which do not fit after 95.
      {"a character the code page lacks, whole or not at all", std::u16string(95, u'z') + u"\uD55Cend",
       std::string(95, 'z')},
      {"a pair of surrogates whole", std::u16string(85, u'w') + u"\U0001F600" + u"tail",
       std::string(85, 'w') + "%F0%9F%98%80" + "t" + "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(row.text));
    EXPECT_EQ(std::string(component->pendingTaskList), page + row.kept + "#@$@#");
    EXPECT_NE(component->showTimerId, 0u);
    // Cancels the pending bar, so the next row's timer check cannot be met by this row's arming.
    component->HideFloatBar();
  }
}

TEST_F(FloatBarTest, HideCancelsAnOfferAndALaterOfferOrCheckReplacesIt) {
  component->showDelayMs = 60;
  POINT at = ScreenPoint(browser->window, 100, 100);
  SetCursorPos(at.x, at.y);

  // Hidden while pending: it never comes; hidden when shown: it goes.
  component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(u"A video"));
  EXPECT_EQ(component->HideFloatBar(), NS_OK);
  EXPECT_EQ(component->showTimerId, 0u);
  EXPECT_FALSE(PumpUntil([&] { return BarVisible(); }, 200));
  component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(u"A video"));
  ASSERT_TRUE(PumpUntil([&] { return BarVisible(); }, 3000));
  component->HideFloatBar();
  EXPECT_FALSE(BarVisible());

  // Two requests follow each other without pumping, so the second finds the first still pending.
  // The journal of the click tells which of the two links the bar carried.
  struct Row {
    const char* name;
    std::function<void()> first, second;
    std::wstring journal;  // of the click on the bar that comes
  } rows[] = {
      {"an offer replaced by an offer",
       [&] {
         component->OfferLink(HostString(kOfferedPage), HostString(u"http://other.example/a.webm"),
                              HostString(u"first"));
       },
       [&] {
         component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(u"A video"));
       },
       kOfferedJournal},
      {"an offer replaced by a checked media element",
       [&] {
         component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(u"A video"));
       },
       [&] {
         component->CheckElement(HostString(u"http://site.example/dir/page.html"),
                                 HostString(u"<embed src=\"clip.swf\">"));
       },
       L"Create\nQueueTask [32]http://site.example/dir/clip.swf [0] [0] [0] "
       L"[33]http://site.example/dir/page.html "
       L"1 0 5\nCommitBatch 0\nRelease\n"},
      {"a checked media element replaced by an offer",
       [&] {
         component->CheckElement(HostString(u"http://site.example/dir/page.html"),
                                 HostString(u"<embed src=\"clip.swf\">"));
       },
       [&] {
         component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(u"A video"));
       },
       kOfferedJournal},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Empties the journal, so it holds only this row's click.
    agent.Reset();
    row.first();
    row.second();
    ASSERT_TRUE(PumpUntil([&] { return BarVisible(); }, 3000));
    // Longer than the 60 ms delay, so an expiry left over from the first request would have come
    // before the click.
    PumpFor(150);
    Press(10);
    Release(10);
    EXPECT_EQ(agent.Journal(), row.journal);
    EXPECT_FALSE(BarVisible());
    EXPECT_FALSE(PumpUntil([&] { return BarVisible(); }, 100)) << "shown once only";
  }
}

// Goes through the real menu and question instead of setting showEnabled by hand, so the path from
// the user's answer to a later offer is covered as a whole.
TEST_F(FloatBarTest, TheMenusSwitchOffHoldsForOffers) {
  ASSERT_TRUE(ShowBarAt(150, 150));
  ModalDriver driver([](ModalDriver& d) {
    HWND popup = d.WaitForMenu();
    d.sawMenu = popup != nullptr;
    if (!popup) return;
    d.Key(popup, VK_DOWN);
    d.Key(popup, VK_RETURN);
    HWND question = d.WaitForQuestion();
    d.sawQuestion = question != nullptr;
    if (question) ClickButton(question, IDYES);
  });
  Press(kBarWidth - 3);
  Release(kBarWidth - 3);
  ASSERT_TRUE(driver.Finish());
  ASSERT_TRUE(driver.sawQuestion);
  PumpFor(20);
  ASSERT_EQ(component->showEnabled, 0);
  component->HideFloatBar();

  // The list is written, as for a checked element, but no bar comes.
  component->OfferLink(HostString(kOfferedPage), HostString(kOfferedLink), HostString(u"A video"));
  EXPECT_STREQ(component->pendingTaskList, kOfferedList);
  EXPECT_EQ(component->showTimerId, 0u);
  EXPECT_FALSE(PumpUntil([&] { return BarVisible(); }, 150));
  EXPECT_EQ(agent.Journal(), L"");
}

// The whole life of the second process: one window at the place the test points at, and a message
// loop that ends when ForeignWindow posts WM_QUIT to this thread. The title and class are the ones
// ForeignWindow searches for.
int RunForeignWindow() {
  HWND window = CreateWindowExA(0, "STATIC", "foreign", WS_POPUP | WS_BORDER, kForeignWindowRect.left,
                                kForeignWindowRect.top, kForeignWindowRect.right - kForeignWindowRect.left,
                                kForeignWindowRect.bottom - kForeignWindowRect.top, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNOACTIVATE);  // leaves the test's window in the foreground
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  DestroyWindow(window);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Decided before GoogleTest starts, so the second process only shows its window and runs no
  // tests of its own, which would otherwise start further processes.
  if (argc > 1 && strcmp(argv[1], kForeignWindowSwitch) == 0) return RunForeignWindow();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
