// The interface declarations that the DLL, the host and the stand-in agent
// share: a slot, an ID or a layout wrong in them would pass every test that
// goes through them, so they are held here against numbers written from each
// interface's own documentation (the frozen XPCOM interfaces of the Mozilla
// platform's SDK; IKestrixComponent and the agent's interfaces as their
// contracts give them).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "component/KestrixComponent.h"
#include "handoff/AgentInterfaces.h"
#include "host/ScriptedInterface.h"
#include "tests/support/MemberSlot.h"
#include "xpcom/FrozenFunctions.h"
#include "xpcom/nsIComponentManager.h"
#include "xpcom/nsIComponentRegistrar.h"
#include "xpcom/nsIFactory.h"
#include "xpcom/nsIFile.h"
#include "xpcom/nsIModule.h"
#include "xpcom/nsIProperties.h"
#include "xpcom/nsIServiceManager.h"

namespace {

// Layouts that cross the boundary, on the 32-bit ABI of the host.
static_assert(sizeof(void*) == 4, "a 32-bit host");
// Checked at compile time, so a wrong layout stops the build. IDs are passed by address and
// compared as memory, so each part must stand at this offset; IdText below relies on the same
// offsets.
static_assert(sizeof(nsID) == 16 && offsetof(nsID, m0) == 0 && offsetof(nsID, m1) == 4 &&
                  offsetof(nsID, m2) == 6 && offsetof(nsID, m3) == 8,
              "nsID: a 32-bit, two 16-bit and eight 8-bit parts, as GUID");
// Equal size lets one reader of 16 bytes serve both kinds of ID.
static_assert(sizeof(nsID) == sizeof(GUID), "nsID and GUID");
// The string of the operations' arguments: data, length, flags.
static_assert(sizeof(nsAString) == 12 && offsetof(nsAString, data) == 0 && offsetof(nsAString, length) == 4 &&
                  offsetof(nsAString, flags) == 8,
              "nsAString");
// The same three fields as the wide string; only the width of the characters that data points to
// differs.
static_assert(sizeof(nsACString) == 12 && offsetof(nsACString, data) == 0 &&
                  offsetof(nsACString, length) == 4 && offsetof(nsACString, flags) == 8,
              "nsACString");
// A fixed-buffer string is flagged F_FIXED (1 << 4).
static_assert(kStringFixedBuffer == 0x10, "F_FIXED");
// XPCOMFunctions: version, size, then the functions.
static_assert(offsetof(XPCOMFunctions, version) == 0 && offsetof(XPCOMFunctions, size) == 4 &&
                  offsetof(XPCOMFunctions, entries) == 8,
              "XPCOMFunctions");
// Results come back as 32-bit values and wide text is counted in 2-byte units; another width would
// break each call that passes them.
static_assert(sizeof(nsresult) == 4 && sizeof(PRUnichar) == 2, "nsresult, PRUnichar");
// The agent's argument types.
static_assert(sizeof(BSTR) == 4 && sizeof(LONG) == 4 && sizeof(HRESULT) == 4, "BSTR, LONG, HRESULT");

// Makes one row: the method's name as text for the failure message, the slot that SlotOf finds
// from the member pointer, and the number it must be. The slot comes from the declaration, so no
// object is needed.
#define SLOT(method, documented) \
  { #method, SlotOf(&method), documented }

// A call between separately built modules carries no name, just a position in the table of
// functions. A method added, removed or moved in a declaration shifts those after it and calls a
// different function without any error. With 4-byte pointers, GetNativePath in slot 32 is taken
// from byte 128 of the table.
TEST(Interfaces, XpcomSlotsAreTheFrozenInterfaces) {
  // Slots 0 to 2 are taken by nsISupports, so the first method of each derived interface is
  // expected in 3. The unused methods of nsIFile are listed as well, because they hold the later
  // ones in place.
  const SlotRow rows[] = {
      SLOT(nsISupports::QueryInterface, 0),
      SLOT(nsISupports::AddRef, 1),
      SLOT(nsISupports::Release, 2),
      SLOT(nsIModule::GetClassObject, 3),
      SLOT(nsIModule::RegisterSelf, 4),
      SLOT(nsIModule::UnregisterSelf, 5),
      SLOT(nsIModule::CanUnload, 6),
      SLOT(nsIFactory::CreateInstance, 3),
      SLOT(nsIFactory::LockFactory, 4),
      SLOT(nsIComponentManager::GetClassObject, 3),
      SLOT(nsIComponentManager::GetClassObjectByContractID, 4),
      SLOT(nsIComponentManager::CreateInstance, 5),
      SLOT(nsIComponentManager::CreateInstanceByContractID, 6),
      SLOT(nsIServiceManager::GetService, 3),
      SLOT(nsIServiceManager::GetServiceByContractID, 4),
      SLOT(nsIComponentRegistrar::AutoRegister, 3),
      SLOT(nsIComponentRegistrar::AutoUnregister, 4),
      SLOT(nsIComponentRegistrar::RegisterFactory, 5),
      SLOT(nsIComponentRegistrar::UnregisterFactory, 6),
      SLOT(nsIComponentRegistrar::RegisterFactoryLocation, 7),
      SLOT(nsIComponentRegistrar::UnregisterFactoryLocation, 8),
      SLOT(nsIProperties::Get, 3),
      SLOT(nsIFile::Append, 3),
      SLOT(nsIFile::AppendNative, 4),
      SLOT(nsIFile::Normalize, 5),
      SLOT(nsIFile::Create, 6),
      SLOT(nsIFile::GetLeafName, 7),
      SLOT(nsIFile::SetLeafName, 8),
      SLOT(nsIFile::GetNativeLeafName, 9),
      SLOT(nsIFile::SetNativeLeafName, 10),
      SLOT(nsIFile::CopyTo, 11),
      SLOT(nsIFile::CopyToNative, 12),
      SLOT(nsIFile::CopyToFollowingLinks, 13),
      SLOT(nsIFile::CopyToFollowingLinksNative, 14),
      SLOT(nsIFile::MoveTo, 15),
      SLOT(nsIFile::MoveToNative, 16),
      SLOT(nsIFile::Remove, 17),
      SLOT(nsIFile::GetPermissions, 18),
      SLOT(nsIFile::SetPermissions, 19),
      SLOT(nsIFile::GetPermissionsOfLink, 20),
      SLOT(nsIFile::SetPermissionsOfLink, 21),
      SLOT(nsIFile::GetLastModifiedTime, 22),
      SLOT(nsIFile::SetLastModifiedTime, 23),
      SLOT(nsIFile::GetLastModifiedTimeOfLink, 24),
      SLOT(nsIFile::SetLastModifiedTimeOfLink, 25),
      SLOT(nsIFile::GetFileSize, 26),
      SLOT(nsIFile::SetFileSize, 27),
      SLOT(nsIFile::GetFileSizeOfLink, 28),
      SLOT(nsIFile::GetTarget, 29),
      SLOT(nsIFile::GetNativeTarget, 30),
      SLOT(nsIFile::GetPath, 31),
      SLOT(nsIFile::GetNativePath, 32),
  };
  // The count comes from the array, so a new row needs no other change.
  ExpectSlots(rows, sizeof rows / sizeof rows[0]);
}

// Slot order 1 to 6 of the scriptable interface, counted here from 0, and
// the second interface's two after them; the library's own declarations and
// the ones the host calls through.
TEST(Interfaces, ScriptableSlotsAreTheContractsOrder) {
  // The library and the host declare the interfaces separately, so both sets are held against the
  // same numbers; if only one changed, a call would reach the wrong method. The second interface
  // keeps AddTasks in 3 and HideFloatBar in 5, so its pointer also serves a caller that knows just
  // the first, and its own methods begin at 6.
  const SlotRow rows[] = {
      SLOT(IKestrixComponent::QueryInterface, 0),
      SLOT(IKestrixComponent::AddRef, 1),
      SLOT(IKestrixComponent::Release, 2),
      SLOT(IKestrixComponent::AddTasks, 3),
      SLOT(IKestrixComponent::CheckElement, 4),
      SLOT(IKestrixComponent::HideFloatBar, 5),
      SLOT(ScriptedKestrixComponent::AddTasks, 3),
      SLOT(ScriptedKestrixComponent::CheckElement, 4),
      SLOT(ScriptedKestrixComponent::HideFloatBar, 5),
      SLOT(IKestrixComponent2::AddTasks, 3),
      SLOT(IKestrixComponent2::HideFloatBar, 5),
      SLOT(IKestrixComponent2::HandOffTasks, 6),
      SLOT(IKestrixComponent2::OfferLink, 7),
      SLOT(ScriptedKestrixComponent2::HandOffTasks, 6),
      SLOT(ScriptedKestrixComponent2::OfferLink, 7),
  };
  ExpectSlots(rows, sizeof rows / sizeof rows[0]);
}

// Slots as the agent's contract counts them, from 0 at QueryInterface.
TEST(Interfaces, AgentSlotsAreTheAgentsContract) {
  // Slots 0 to 2 are IUnknown's, as the platform's own headers declare it.
  const SlotRow rows[] = {
      SLOT(IAgent::QueueTask, 8),     SLOT(IAgent::EndIncompleteBatch, 10),
      SLOT(IAgent2::QueueTask, 8),    SLOT(IAgent2::EndIncompleteBatch, 10),
      SLOT(IAgent2::CommitBatch, 15),
  };
  // IAgent2 must keep the two methods it shares with IAgent in the same slots, 8 and 10, and
  // CommitBatch has to be in 15. The slots between them are checked only through these numbers:
  // one method too few before QueueTask would move it to 7.
  ExpectSlots(rows, sizeof rows / sizeof rows[0]);
}

#undef SLOT

// Writes an ID in the usual form of 8-4-4-4-12 hexadecimal digits, in lower case and without
// braces. It reads the memory and not named fields, so it works for every ID type with the layout
// asserted above, whatever its members are called. The object must have at least 16 bytes.
template <typename Id>
std::string IdText(const Id& id) {
  // The text takes 32 digits, 4 hyphens and a zero, 37 characters, so it fits.
  char text[40];
  // The last eight parts are single bytes from offset 8 and are printed in memory order.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&id) + 8;
  uint32_t first;
  uint16_t second, third;
  // Copied out rather than read through a cast pointer, which avoids alignment and aliasing
  // trouble. These three parts are numbers in the machine's byte order: on little-endian Windows
  // the bytes 32 D0 92 73 become 7392d032, where printing them one by one would give 32d09273.
  memcpy(&first, &id, 4);
  memcpy(&second, reinterpret_cast<const char*>(&id) + 4, 2);
  memcpy(&third, reinterpret_cast<const char*>(&id) + 6, 2);
  snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(first),
           unsigned(second), unsigned(third), b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
  return text;
}

// Works on its own copy and changes A to Z only, independent of the locale; digits and hyphens
// pass through as they are.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// An ID with one wrong digit would still match itself when the library and the host share the
// mistake, so each is compared with a text written out separately. Where both sides declare an
// interface, the two rows carry the same text, which also proves them equal to each other.
TEST(Interfaces, IdsAreTheDocumentedOnes) {
  struct Row {
    const char* name;
    std::string id;
    const char* documented;
  } rows[] = {
      {"nsISupports", IdText(kISupportsIID), "00000000-0000-0000-c000-000000000046"},
      {"nsIModule", IdText(kIModuleIID), "7392d032-5371-11d3-994e-00805fd26fee"},
      {"nsIFactory", IdText(kIFactoryIID), "00000001-0000-0000-c000-000000000046"},
      {"nsIComponentManager", IdText(kIComponentManagerIID), "a88e5a60-205a-4bb1-94e1-2628daf51eae"},
      {"nsIServiceManager", IdText(kIServiceManagerIID), "8bb35ed9-e332-462d-9155-4a002ab5c958"},
      {"nsIComponentRegistrar", IdText(kIComponentRegistrarIID), "2417cbfe-65ad-48a6-b4b6-eb84db174392"},
      {"nsIProperties", IdText(kIPropertiesIID), "78650582-4e93-4b60-8e85-26ebd3eb14ca"},
      {"nsIFile", IdText(kIFileIID), "c8c0a080-0868-11d3-915f-d9d889d48e3c"},
      {"IKestrixComponent", IdText(kIKestrixComponentIID), "9665161F-EED8-4333-8D71-131845CAA600"},
      {"IKestrixComponent, the host's", IdText(kScriptedKestrixComponentIID),
       "9665161F-EED8-4333-8D71-131845CAA600"},
      {"IKestrixComponent2", IdText(kIKestrixComponent2IID), "39035229-8712-45B7-A9DF-C03EA2F8803F"},
      {"IKestrixComponent2, the host's", IdText(kScriptedKestrixComponent2IID),
       "39035229-8712-45B7-A9DF-C03EA2F8803F"},
      {"the class, the host's", IdText(kScriptedKestrixComponentCID), "A7FD39A5-5F8B-4D14-9E13-23CDC1903827"},
      {"IAgent", IdText(kIAgentIID), "1622F56A-0C55-464C-B472-377845DEF21D"},
      {"IAgent2", IdText(kIAgent2IID), "1ADEFB0D-0FFA-4470-8AB0-B921080F0642"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the documented text is lowered, since some rows write it in capitals and IdText already
    // gives lower case.
    EXPECT_EQ(row.id, Lower(row.documented));
  }
}

}  // namespace
