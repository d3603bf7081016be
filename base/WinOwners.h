// Owners of Windows resources that a step holds for its own length: each
// frees on every path out and is reset to none. Windows only.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <utility>

#include "base/UniqueAny.h"

inline HANDLE InvalidHandle() { return INVALID_HANDLE_VALUE; }

using Bstr = UniqueAny<BSTR, SysFreeString>;
using RegistryKey = UniqueAny<HKEY, RegCloseKey>;
// A library loaded with LoadLibraryA.
using LibraryHandle = UniqueAny<HMODULE, FreeLibrary>;
// A process, thread or event: none is nullptr.
using KernelHandle = UniqueAny<HANDLE, CloseHandle>;
// A file or pipe from CreateFile: none is INVALID_HANDLE_VALUE.
using FileHandle = UniqueAny<HANDLE, CloseHandle, InvalidHandle>;
using FindHandle = UniqueAny<HANDLE, FindClose, InvalidHandle>;
using BitmapHandle = UniqueAny<HBITMAP, DeleteObject>;

template <typename Interface>
class ComPtr {
public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) : pointer(std::exchange(other.pointer, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) {
    if (this != &other) {
      reset();
      pointer = std::exchange(other.pointer, nullptr);
    }
    return *this;
  }

  Interface* get() const { return pointer; }
  Interface* operator->() const { return pointer; }
  // Place for an out parameter; releases what was held first.
  Interface** put() {
    reset();
    return &pointer;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (pointer) pointer->Release();
    pointer = nullptr;
  }

private:
  Interface* pointer = nullptr;
};

// A window's DC from GetDC, released to that window.
struct WindowDC {
  explicit WindowDC(HWND window) : window(window), dc(GetDC(window)) {}
  ~WindowDC() {
    if (dc) ReleaseDC(window, dc);
    dc = nullptr;
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc; }

  HWND window;
  HDC dc;
};

// A memory DC compatible with reference (none: the screen's).
struct MemoryDC {
  explicit MemoryDC(HDC reference) : dc(CreateCompatibleDC(reference)) {}
  ~MemoryDC() {
    if (dc) DeleteDC(dc);
    dc = nullptr;
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc; }

  HDC dc;
};

// Selects an object into a DC and puts the previous one back.
struct SelectedObject {
  SelectedObject(HDC dc, HGDIOBJ object) : dc(dc), previous(dc ? SelectObject(dc, object) : nullptr) {}
  ~SelectedObject() {
    if (dc && previous) SelectObject(dc, previous);
    previous = nullptr;
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

  HDC dc;
  HGDIOBJ previous;
};

// Holds a critical section for its scope.
struct LockHolder {
  explicit LockHolder(CRITICAL_SECTION* section) : section(section) { EnterCriticalSection(section); }
  ~LockHolder() { LeaveCriticalSection(section); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  CRITICAL_SECTION* section;
};
