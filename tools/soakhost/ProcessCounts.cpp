#include "tools/soakhost/ProcessCounts.h"

// psapi.h needs windows.h before it.
#include <psapi.h>

#include <cstring>

namespace {

// Kernel handles are multiples of 4; Wine hands out the lowest free one.
constexpr uintptr_t kHandleScanEnd = 0x20000;

// Wine 8's GDI handle table, which the PEB points at: 65536 entries of 24
// bytes; in each, byte 12 holds the stock flag (bit 7) and byte 14 the
// object's type, 0 once the entry is free. Checked by Choose before use.
constexpr size_t kPebGdiTableOffset = 0x94;
constexpr size_t kGdiEntryCount = 0x10000;
constexpr size_t kGdiEntrySize = 24;
constexpr size_t kGdiFlagsByte = 12;
constexpr size_t kGdiTypeByte = 14;
constexpr unsigned char kGdiStockFlag = 0x80;

const unsigned char* WineGdiTable() {
  void* peb = nullptr;
  __asm__("movl %%fs:0x30, %0" : "=r"(peb));
  if (!peb) return nullptr;
  return *reinterpret_cast<const unsigned char* const*>(static_cast<const char*>(peb) + kPebGdiTableOffset);
}

uint32_t CountGdiTable(const unsigned char* table) {
  uint32_t live = 0;
  for (size_t i = 0; i < kGdiEntryCount; ++i) {
    const unsigned char* entry = table + i * kGdiEntrySize;
    if (entry[kGdiTypeByte] != 0 && !(entry[kGdiFlagsByte] & kGdiStockFlag)) ++live;
  }
  return live;
}

uint32_t ScanHandles() {
  uint32_t open = 0;
  for (uintptr_t value = 4; value < kHandleScanEnd; value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++open;
  }
  return open;
}

bool IsImeWindow(HWND window) {
  char name[16] = {};
  return GetClassNameA(window, name, sizeof name) > 0 && strcmp(name, "IME") == 0;
}

struct WindowTally {
  DWORD thread;
  uint32_t count;
};

BOOL CALLBACK TallyChild(HWND window, LPARAM data) {
  auto* tally = reinterpret_cast<WindowTally*>(data);
  if (GetWindowThreadProcessId(window, nullptr) == tally->thread && !IsImeWindow(window)) ++tally->count;
  return TRUE;
}

BOOL CALLBACK TallyTopLevel(HWND window, LPARAM data) {
  auto* tally = reinterpret_cast<WindowTally*>(data);
  if (IsImeWindow(window)) return TRUE;
  ++tally->count;
  EnumChildWindows(window, TallyChild, data);  // all descendants
  return TRUE;
}

}  // namespace

bool ProcessCounter::Choose() {
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                            sizeof memory))
    return false;
  privateFromCommit = memory.PrivateUsage == 0;
  methods.privateBytes =
      privateFromCommit ? "private commit (PagefileUsage; PrivateUsage answers 0)" : "PrivateUsage";

  DWORD count = 0;
  handlesByScan = !GetProcessHandleCount(GetCurrentProcess(), &count) || count == 0;
  if (handlesByScan) {
    uint32_t before = ScanHandles();
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    uint32_t with = ScanHandles();
    CloseHandle(event);
    if (with != before + 1 || ScanHandles() != before) return false;
    methods.handles =
        "GetHandleInformation on each multiple of 4 below 0x20000 (GetProcessHandleCount answers 0)";
  } else {
    methods.handles = "GetProcessHandleCount";
  }

  methods.windows = "EnumThreadWindows and their children, without \"IME\"";

  if (GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) != 0) {
    methods.gdiObjects = "GetGuiResources";
    return true;
  }
  gdiTable = WineGdiTable();
  if (!gdiTable) return false;
  uint32_t before = CountGdiTable(gdiTable);
  HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
  uint32_t with = CountGdiTable(gdiTable);
  DeleteObject(bitmap);
  if (!bitmap || with != before + 1 || CountGdiTable(gdiTable) != before) return false;
  methods.gdiObjects = "live entries of Wine's GDI handle table (GetGuiResources answers 0)";
  return true;
}

uint64_t ProcessCounter::PrivateBytes() const {
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                       sizeof memory);
  return privateFromCommit ? memory.PagefileUsage : memory.PrivateUsage;
}

uint32_t ProcessCounter::Handles() const {
  if (handlesByScan) return ScanHandles();
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

uint32_t ProcessCounter::GdiObjects() const {
  if (gdiTable) return CountGdiTable(gdiTable);
  return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
}

ProcessCounts ProcessCounter::Take(DWORD thread) const {
  ProcessCounts counts;
  counts.privateBytes = PrivateBytes();
  counts.handles = Handles();
  WindowTally tally = {thread, 0};
  EnumThreadWindows(thread, TallyTopLevel, reinterpret_cast<LPARAM>(&tally));
  counts.windows = tally.count;
  counts.gdiObjects = GdiObjects();
  return counts;
}
