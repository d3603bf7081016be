// The download manager agent's two interfaces as the hand-off calls them.
// Only slots 8, 10 and 15 are used; the others keep the table's shape.
#pragma once

#include <windows.h>
#include <unknwn.h>

constexpr wchar_t kAgentProgId[] = L"KestrixAgent.Agent";

// {1622F56A-0C55-464C-B472-377845DEF21D}
constexpr IID kIAgentIID = {0x1622F56A, 0x0C55, 0x464C, {0xB4, 0x72, 0x37, 0x78, 0x45, 0xDE, 0xF2, 0x1D}};
// {1ADEFB0D-0FFA-4470-8AB0-B921080F0642}
constexpr IID kIAgent2IID = {0x1ADEFB0D, 0x0FFA, 0x4470, {0x8A, 0xB0, 0xB9, 0x21, 0x08, 0x0F, 0x06, 0x42}};

struct IAgent : public IUnknown {
  virtual HRESULT __stdcall Slot3() = 0;
  virtual HRESULT __stdcall Slot4() = 0;
  virtual HRESULT __stdcall Slot5() = 0;
  virtual HRESULT __stdcall Slot6() = 0;
  virtual HRESULT __stdcall Slot7() = 0;
  virtual HRESULT __stdcall QueueTask(BSTR url, BSTR empty1, BSTR empty2, BSTR comment, BSTR referringPage,
                                      LONG flag1, LONG flag2, LONG flag3) = 0;
  virtual HRESULT __stdcall Slot9() = 0;
  virtual HRESULT __stdcall EndIncompleteBatch() = 0;
};

struct IAgent2 : public IAgent {
  virtual HRESULT __stdcall Slot11() = 0;
  virtual HRESULT __stdcall Slot12() = 0;
  virtual HRESULT __stdcall Slot13() = 0;
  virtual HRESULT __stdcall Slot14() = 0;
  virtual HRESULT __stdcall CommitBatch(LONG commit, LONG* result) = 0;
};
