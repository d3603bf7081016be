// Owners of Windows resources that a step holds for its own length: each
// frees on every path out and is reset to none.
#pragma once

#include <windows.h>
#include <oleauto.h>

template <typename Interface>
class ComPtr {
public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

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

class Bstr {
public:
  Bstr() = default;
  explicit Bstr(BSTR text) : text(text) {}
  ~Bstr() { reset(); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR get() const { return text; }
  void reset() {
    if (text) SysFreeString(text);
    text = nullptr;
  }

private:
  BSTR text = nullptr;
};

class WindowDC {
public:
  explicit WindowDC(HWND window) : window(window), dc(GetDC(window)) {}
  ~WindowDC() {
    if (dc) ReleaseDC(window, dc);
    dc = nullptr;
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc; }

private:
  HWND window;
  HDC dc;
};

class MemoryDC {
public:
  explicit MemoryDC(HDC reference) : dc(CreateCompatibleDC(reference)) {}
  ~MemoryDC() {
    if (dc) DeleteDC(dc);
    dc = nullptr;
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc; }

private:
  HDC dc;
};

// Selects an object into a DC and puts the previous one back.
class SelectedObject {
public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc(dc), previous(dc ? SelectObject(dc, object) : nullptr) {}
  ~SelectedObject() {
    if (dc && previous) SelectObject(dc, previous);
    previous = nullptr;
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

private:
  HDC dc;
  HGDIOBJ previous;
};

class RegistryKey {
public:
  RegistryKey() = default;
  ~RegistryKey() { reset(); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  HKEY get() const { return key; }
  // Place for an out parameter; closes what was held first.
  HKEY* put() {
    reset();
    return &key;
  }
  void reset() {
    if (key) RegCloseKey(key);
    key = nullptr;
  }

private:
  HKEY key = nullptr;
};

// Holds a critical section for its scope.
class LockHolder {
public:
  explicit LockHolder(CRITICAL_SECTION* section) : section(section) { EnterCriticalSection(section); }
  ~LockHolder() { LeaveCriticalSection(section); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

private:
  CRITICAL_SECTION* section;
};

// A library loaded with LoadLibraryA, freed with its owner.
class LibraryHandle {
public:
  LibraryHandle() = default;
  explicit LibraryHandle(HMODULE module) : module(module) {}
  ~LibraryHandle() { reset(); }
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;

  HMODULE get() const { return module; }
  // Takes over another owner's library, freeing the one held first.
  void adopt(LibraryHandle& other) {
    reset();
    module = other.module;
    other.module = nullptr;
  }
  void reset() {
    if (module) FreeLibrary(module);
    module = nullptr;
  }

private:
  HMODULE module = nullptr;
};
