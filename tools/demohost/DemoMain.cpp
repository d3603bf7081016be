// The demo's stand-in browser: a top-level window of its own, the component
// loaded through NSGetModule and the module, real pointer moves and clicks,
// and at the end everything the download manager's agent received.
// usage: kestrix_demo.exe INSTALL-FOLDER\ SCREENSHOT.png
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness/HostFixtures.h"
#include "harness/MessagePump.h"
#include "harness/Pixels.h"
#include "harness/WindowSearch.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"
#include "tools/demohost/BarBitmaps.h"
#include "tools/demohost/DemoInstall.h"

namespace {

const char kPage[] = "http://www.example.com/downloads.html";
const int kWindowX = 120, kWindowY = 90, kWindowWidth = 520, kWindowHeight = 320;
const int kFirstLineY = 10, kLineHeight = 18;

// A point on the text of the page's line (from 0), in screen coordinates.
POINT OnLine(HWND window, int line, int x) {
  POINT point = {x, kFirstLineY + line * kLineHeight + kLineHeight / 2};
  ClientToScreen(window, &point);
  return point;
}

// The screen capture holds no pointer: draw an arrow where it rests.
void DrawPointer(Picture& picture, POINT at) {
  static const char* const kArrow[] = {"X",          "XX",      "X.X",      "X..X",      "X...X",
                                       "X....X",     "X.....X", "X......X", "X.......X", "X........X",
                                       "X.....XXXX", "X..X..X", "X.X X..X", "XX  X..X",  "X    X..X",
                                       "     X..X",  "      XX"};
  for (int row = 0; row < int(sizeof kArrow / sizeof kArrow[0]); ++row)
    for (int col = 0; kArrow[row][col]; ++col) {
      int x = at.x + col, y = at.y + row;
      if (x < 0 || y < 0 || x >= picture.width || y >= picture.height || kArrow[row][col] == ' ') continue;
      picture.pixels[size_t(y) * picture.width + x] = kArrow[row][col] == 'X' ? 0x000000 : 0xFFFFFF;
    }
}

LRESULT CALLBACK BrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    const char* lines[] = {"Stand-in browser",
                           kPage,
                           "",
                           "Downloads:",
                           "   Setup 2.0 (setup.exe)",
                           "   Buy now (an advertisement)",
                           "   [intro.swf, an embedded movie]"};
    int y = kFirstLineY;
    for (const char* line : lines) {
      TextOutA(dc, 12, y, line, int(strlen(line)));
      y += kLineHeight;
    }
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_DESTROY) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeBrowserWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = BrowserProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = "KestrixDemoBrowser";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Stand-in browser", WS_OVERLAPPEDWINDOW,
                                kWindowX, kWindowY, kWindowWidth, kWindowHeight, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  if (!window) return nullptr;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetForegroundWindow(window);
  return window;
}

void SendPointer(DWORD flags, POINT screen) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  input.mi.dx = LONG((screen.x * 65535 + (width - 1) / 2) / (width - 1));
  input.mi.dy = LONG((screen.y * 65535 + (height - 1) / 2) / (height - 1));
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

void MovePointer(POINT screen) {
  SendPointer(MOUSEEVENTF_MOVE, screen);
  PumpFor(30);
}

void Click(POINT screen) {
  MovePointer(screen);
  SendPointer(MOUSEEVENTF_LEFTDOWN, screen);
  PumpFor(60);
  SendPointer(MOUSEEVENTF_LEFTUP, screen);
}

HWND WaitForBar(HWND browser, DWORD milliseconds) {
  HWND bar = nullptr;
  PumpUntil([&] { return (bar = FindVisibleChildDialog(browser)) != nullptr; }, milliseconds);
  return bar;
}

// One journal field "[length]text"; advances at.
std::wstring TakeField(const std::wstring& line, size_t& at) {
  if (at >= line.size() || line[at] != L'[') return L"?";
  size_t close = line.find(L']', at);
  size_t length = wcstoul(line.c_str() + at + 1, nullptr, 10);
  std::wstring text = line.substr(close + 1, length);
  at = close + 1 + length + 1;
  return text;
}

std::string Narrow(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(bytes > 0 ? bytes : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], bytes, nullptr, nullptr);
  out.resize(strlen(out.c_str()));
  return out;
}

struct Received {
  int queued = 0;
  std::vector<std::string> commits;
};

Received PrintJournal(const std::wstring& journal) {
  Received received;
  size_t start = 0;
  while (start < journal.size()) {
    size_t end = journal.find(L'\n', start);
    std::wstring line = journal.substr(start, end - start);
    start = end == std::wstring::npos ? journal.size() : end + 1;
    if (line.compare(0, 10, L"QueueTask ") == 0) {
      size_t at = 10;
      std::wstring url = TakeField(line, at);
      TakeField(line, at);
      TakeField(line, at);
      std::wstring comment = TakeField(line, at);
      std::wstring page = TakeField(line, at);
      printf("   QueueTask    url=%s\n                comment=\"%s\"  referring page=%s  (1, 0, 5)\n",
             Narrow(url).c_str(), Narrow(comment).c_str(), Narrow(page).c_str());
      ++received.queued;
    } else if (line.compare(0, 12, L"CommitBatch ") == 0) {
      printf("   CommitBatch  commit=%s\n", Narrow(line.substr(12)).c_str());
      received.commits.push_back(Narrow(line.substr(12)));
    } else if (line == L"EndIncompleteBatch") {
      printf("   EndIncompleteBatch\n");
      received.commits.push_back("incomplete");
    } else if (line == L"Create") {
      printf("   (agent created)\n");
    } else if (line == L"Release") {
      printf("   (agent released)\n");
    }
  }
  return received;
}

// Rests the pointer, reports the element and says whether and where the bar came.
HWND Offer(ScriptedKestrixComponent* component, HWND browser, POINT pointer, const char16_t* markup,
           int delayMs) {
  MovePointer(pointer);
  component->CheckElement(HostString(Wide(kPage)), HostString(markup));
  HWND bar = WaitForBar(browser, DWORD(delayMs) + 1500);
  if (!bar) {
    printf("   not offered: no bar within the delay\n");
    return nullptr;
  }
  RECT rect;
  GetWindowRect(bar, &rect);
  printf("   offered: bar of %ldx%ld at pointer %+ld,%+ld\n", rect.right - rect.left, rect.bottom - rect.top,
         rect.left - pointer.x, rect.top - pointer.y);
  return bar;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc != 3) {
    printf("usage: kestrix_demo INSTALL-FOLDER\\ SCREENSHOT.png\n");
    return 2;
  }
  DemoInstall install;
  install.root = argv[1];
  if (install.root.empty() || install.root.back() != '\\') install.root += '\\';
  const std::string screenshot = argv[2];
  bool ok = true;

  printf("1. A sample download manager install in %s\n", install.root.c_str());
  if (!LayOutDemoInstall(install)) return 1;

  printf("\n2. The stand-in agent, registered as \"KestrixAgent.Agent\"\n");
  StandInAgentHandle agent;
  if (!agent.Loaded()) {
    printf("   cannot load KestrixTestAgent.dll\n");
    return 1;
  }
  printf("   every call it receives goes to its journal\n");

  printf("\n3. The stand-in browser\n");
  ComApartment apartment;
  HWND browser = MakeBrowserWindow();
  if (!browser) {
    printf("   cannot create the browser window (no display?)\n");
    return 1;
  }
  printf("   window \"Stand-in browser\" at %d,%d, %dx%d\n", kWindowX, kWindowY, kWindowWidth, kWindowHeight);
  PumpFor(200);

  XpcomHost host(PathBesideProgram(kXpcomLibraryFile));
  nsresult rv = host.LoadComponentLibrary(PathBesideProgram("KestrixComponent.dll"));
  printf("   NSGetModule: %s\n", rv == NS_OK ? "NS_OK" : "failed");
  if (rv != NS_OK) return 1;
  rv = host.RegisterSelf();
  printf("   RegisterSelf: %s\n", rv == NS_OK ? "NS_OK" : "failed");
  for (const FactoryLocation& location : host.Registrations())
    printf("     registered \"%s\" as %s\n", location.description.c_str(), location.contractID.c_str());
  ScriptedKestrixComponent* component = nullptr;
  rv = host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                       kScriptedKestrixComponentIID, reinterpret_cast<void**>(&component));
  printf("   createInstance(%s): %s\n", kScriptedKestrixComponentContractID,
         rv == NS_OK ? "NS_OK" : "failed");
  if (rv != NS_OK || !component) return 1;
  agent.Reset();

  RECT frame;
  GetWindowRect(browser, &frame);
  POINT onLink = OnLine(browser, 4, 90);

  printf("\n   a) the pointer rests on a download link: CheckElement(page, anchor)\n");
  printf("      <a href=\"http://www.example.com/files/Setup.exe\">Setup <b>2.0</b></a>\n");
  HWND bar =
      Offer(component, browser, onLink,
            u"<a href=\"http://www.example.com/files/Setup.exe\">Setup <b>2.0</b></a>", install.delayMs);
  if (!bar) ok = false;
  if (bar) {
    PumpFor(150);  // a few repaints
    Picture picture = CaptureScreen(frame);
    DrawPointer(picture, POINT{onLink.x - frame.left, onLink.y - frame.top});
    bool saved = WritePng(screenshot, picture);
    printf("   screenshot: %s\n", saved ? screenshot.c_str() : "(could not be written)");
    RECT rect;
    GetWindowRect(bar, &rect);
    POINT mainArea = {rect.left + (kBarWidth - kBarArrowWidth) / 2, (rect.top + rect.bottom) / 2};
    Click(mainArea);
    bool hidden = PumpUntil([&] { return !FindVisibleChildDialog(browser); }, 2000);
    printf("   click on the bar's main area: link handed over, bar %s\n", hidden ? "hidden" : "STILL SHOWN");
    ok = ok && hidden;
  }

  printf("\n   b) an advertisement link that no rule admits\n");
  printf("      <a href=\"http://ads.example.net/banner/buy.html\">Buy now</a>\n");
  POINT onAd = OnLine(browser, 5, 96);
  if (Offer(component, browser, onAd, u"<a href=\"http://ads.example.net/banner/buy.html\">Buy now</a>",
            install.delayMs))
    ok = false;

  printf("\n   c) an embedded movie\n");
  printf("      <embed src=\"media/intro.swf\" width=\"320\" height=\"240\">\n");
  POINT onMovie = OnLine(browser, 6, 102);
  if (!Offer(component, browser, onMovie, u"<embed src=\"media/intro.swf\" width=\"320\" height=\"240\">",
             install.delayMs))
    ok = false;
  component->HideFloatBar();
  PumpFor(50);
  printf("   HideFloatBar: bar %s\n", FindVisibleChildDialog(browser) ? "STILL SHOWN" : "hidden");

  printf("\n   d) AddTasks with three links and the commit flag \"1\"\n");
  component->AddTasks(HostString(u"http://www.example.com/downloads.html#@$@#3#@$@#"
                                 u"http://www.example.com/files/a.zip#@$@#First file#@$@#"
                                 u"http://www.example.com/files/b.zip#@$@#Second file#@$@#"
                                 u"http://www.example.com/files/c.zip#@$@##@$@#"),
                      HostString(u"1"));
  component->Release();
  component = nullptr;

  printf("\n4. What the agent received\n");
  Received received = PrintJournal(agent.Journal());
  bool expected = received.queued == 4 && received.commits.size() == 2 && received.commits[0] == "0" &&
                  received.commits[1] == "1";
  if (!expected) ok = false;
  printf("\n%s\n", ok ? "demo: done" : "demo: something did not happen as it should (see above)");
  DestroyWindow(browser);
  return ok ? 0 : 1;
}
