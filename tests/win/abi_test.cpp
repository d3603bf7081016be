// The slots of docs/host-abi.md: each frozen interface method the component
// calls or answers sits in the documented slot of its virtual table, in the
// library's declarations and in the host's alike; calls through the raw
// slots, as __stdcall functions, reach the right methods of real objects.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "component/KestrixComponent.h"
#include "harness/HostFixtures.h"
#include "host/HostFile.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"
#include "tests/support/MemberSlot.h"
#include "xpcom/nsIComponentManager.h"
#include "xpcom/nsIComponentRegistrar.h"
#include "xpcom/nsIFactory.h"
#include "xpcom/nsIFile.h"
#include "xpcom/nsIModule.h"
#include "xpcom/nsIProperties.h"
#include "xpcom/nsIServiceManager.h"

namespace {

// The real DLL's scripted component through the host, asked for by iid;
// null when a step fails.
void* CreateScriptedComponent(XpcomHost& host, const nsIID& iid) {
  if (host.LoadComponentLibrary(PathBesideProgram("KestrixComponent.dll")) != NS_OK) return nullptr;
  if (host.RegisterSelf() != NS_OK) return nullptr;
  void* instance = nullptr;
  if (host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr, iid, &instance) != NS_OK)
    return nullptr;
  return instance;
}

struct Probe {
  virtual void First() {}
  virtual void Second() {}
  void NotVirtual() {}
};

TEST(HostAbi, SlotDecodingReadsTheCompilersMemberPointers) {
  EXPECT_EQ(SlotOf(&Probe::First), 0);
  EXPECT_EQ(SlotOf(&Probe::Second), 1);
  EXPECT_EQ(SlotOf(&Probe::NotVirtual), -1);
}

TEST(HostAbi, EveryMethodReliedOnSitsInItsDocumentedSlot) {
  const SlotRow rows[] = {
      {"nsISupports::QueryInterface", SlotOf(&nsISupports::QueryInterface), 0},
      {"nsISupports::AddRef", SlotOf(&nsISupports::AddRef), 1},
      {"nsISupports::Release", SlotOf(&nsISupports::Release), 2},
      {"IKestrixComponent::AddTasks", SlotOf(&IKestrixComponent::AddTasks), 3},
      {"IKestrixComponent::CheckElement", SlotOf(&IKestrixComponent::CheckElement), 4},
      {"IKestrixComponent::HideFloatBar", SlotOf(&IKestrixComponent::HideFloatBar), 5},
      {"host's IKestrixComponent::AddTasks", SlotOf(&ScriptedKestrixComponent::AddTasks), 3},
      {"host's IKestrixComponent::CheckElement", SlotOf(&ScriptedKestrixComponent::CheckElement), 4},
      {"host's IKestrixComponent::HideFloatBar", SlotOf(&ScriptedKestrixComponent::HideFloatBar), 5},
      {"IKestrixComponent2::HandOffTasks", SlotOf(&IKestrixComponent2::HandOffTasks), 6},
      {"IKestrixComponent2::OfferLink", SlotOf(&IKestrixComponent2::OfferLink), 7},
      {"host's IKestrixComponent2::HandOffTasks", SlotOf(&ScriptedKestrixComponent2::HandOffTasks), 6},
      {"host's IKestrixComponent2::OfferLink", SlotOf(&ScriptedKestrixComponent2::OfferLink), 7},
      {"nsIModule::GetClassObject", SlotOf(&nsIModule::GetClassObject), 3},
      {"nsIModule::RegisterSelf", SlotOf(&nsIModule::RegisterSelf), 4},
      {"nsIModule::UnregisterSelf", SlotOf(&nsIModule::UnregisterSelf), 5},
      {"nsIModule::CanUnload", SlotOf(&nsIModule::CanUnload), 6},
      {"nsIFactory::CreateInstance", SlotOf(&nsIFactory::CreateInstance), 3},
      {"nsIFactory::LockFactory", SlotOf(&nsIFactory::LockFactory), 4},
      {"nsIComponentManager::GetClassObject", SlotOf(&nsIComponentManager::GetClassObject), 3},
      {"nsIComponentManager::GetClassObjectByContractID",
       SlotOf(&nsIComponentManager::GetClassObjectByContractID), 4},
      {"nsIComponentManager::CreateInstance", SlotOf(&nsIComponentManager::CreateInstance), 5},
      {"nsIComponentManager::CreateInstanceByContractID",
       SlotOf(&nsIComponentManager::CreateInstanceByContractID), 6},
      {"nsIServiceManager::GetService", SlotOf(&nsIServiceManager::GetService), 3},
      {"nsIServiceManager::GetServiceByContractID", SlotOf(&nsIServiceManager::GetServiceByContractID), 4},
      {"nsIComponentRegistrar::RegisterFactoryLocation",
       SlotOf(&nsIComponentRegistrar::RegisterFactoryLocation), 7},
      {"nsIComponentRegistrar::UnregisterFactoryLocation",
       SlotOf(&nsIComponentRegistrar::UnregisterFactoryLocation), 8},
      {"nsIProperties::Get", SlotOf(&nsIProperties::Get), 3},
      {"nsIFile::GetPath", SlotOf(&nsIFile::GetPath), 31},
      {"nsIFile::GetNativePath", SlotOf(&nsIFile::GetNativePath), 32},
  };
  ExpectSlots(rows, sizeof rows / sizeof rows[0]);
}

void** TableOf(void* object) { return *static_cast<void***>(object); }

TEST(HostAbi, TheHostsFileAnswersGetNativePathThroughSlot32) {
  volatile LONG references = 0;
  HostFile* file = new HostFile("C:\\Program Files\\Kestrix\\KestrixXpcom.dll", &references);
  file->AddRef();
  typedef nsresult(__stdcall * GetNativePathSlot)(void* self, nsACString* path);
  auto getNativePath = reinterpret_cast<GetNativePathSlot>(TableOf(file)[32]);
  nsFixedCString<MAX_PATH> path;
  EXPECT_EQ(getNativePath(file, &path), NS_OK);
  EXPECT_EQ(std::string(path.BeginReading(), path.Length()), "C:\\Program Files\\Kestrix\\KestrixXpcom.dll");
  EXPECT_EQ(file->Release(), 0u);
  EXPECT_EQ(references, 0);
}

// AddTasks in slot 3 is the one whose call the agent sees.
TEST(HostAbi, TheComponentAnswersThroughItsRawSlots) {
  ComApartment apartment;
  StandInAgentHandle agent;
  ASSERT_TRUE(agent.Loaded());
  ASSERT_TRUE(agent.Register());
  agent.Reset();
  XpcomHost host(PathBesideProgram(kXpcomLibraryFile));
  void* instance = CreateScriptedComponent(host, kScriptedKestrixComponentIID);
  ASSERT_NE(instance, nullptr);

  typedef nsresult(__stdcall * QueryInterfaceSlot)(void* self, const nsIID* iid, void** result);
  typedef uint32_t(__stdcall * CountSlot)(void* self);
  typedef nsresult(__stdcall * TwoStringsSlot)(void* self, const nsAString* first, const nsAString* second);
  typedef nsresult(__stdcall * NoArgumentsSlot)(void* self);
  void** table = TableOf(instance);
  void* same = nullptr;
  EXPECT_EQ(reinterpret_cast<QueryInterfaceSlot>(table[0])(instance, &kISupportsIID, &same), NS_OK);
  EXPECT_EQ(same, instance);
  EXPECT_EQ(reinterpret_cast<CountSlot>(table[1])(instance), 3u);
  EXPECT_EQ(reinterpret_cast<CountSlot>(table[2])(instance), 2u);

  HostString taskList(u"P#@$@#1#@$@#U#@$@#C#@$@#");
  HostString commit(u"1");
  const nsAString& list = taskList;
  const nsAString& flag = commit;
  EXPECT_EQ(reinterpret_cast<TwoStringsSlot>(table[3])(instance, &list, &flag), NS_OK);
  EXPECT_EQ(agent.Journal(), L"Create\nQueueTask [1]U [0] [0] [1]C [1]P 1 0 5\nCommitBatch 1\nRelease\n");
  HostString page(u"http://www.example.com/");
  HostString markup(u"<p>");
  const nsAString& pageUrl = page;
  const nsAString& element = markup;
  EXPECT_EQ(reinterpret_cast<TwoStringsSlot>(table[4])(instance, &pageUrl, &element), NS_OK);
  EXPECT_EQ(reinterpret_cast<NoArgumentsSlot>(table[5])(instance), NS_OK);
  EXPECT_EQ(agent.Journal(), L"Create\nQueueTask [1]U [0] [0] [1]C [1]P 1 0 5\nCommitBatch 1\nRelease\n");

  EXPECT_EQ(static_cast<nsISupports*>(instance)->Release(), 1u);
  EXPECT_EQ(static_cast<nsISupports*>(instance)->Release(), 0u);
  EXPECT_EQ(host.ForeignReferences(), 0);
}

// The second interface's slots 6 and 7, asked for by its ID: the answer is a
// 32-bit boolean, written and nothing beside it; a "boolean" argument takes
// one stack slot.
TEST(HostAbi, TheSecondInterfaceAnswersThroughSlotsSixAndSeven) {
  ComApartment apartment;
  StandInAgentHandle agent;
  ASSERT_TRUE(agent.Loaded());
  ASSERT_TRUE(agent.Register());
  agent.Reset();
  XpcomHost host(PathBesideProgram(kXpcomLibraryFile));
  void* instance = CreateScriptedComponent(host, kScriptedKestrixComponent2IID);
  ASSERT_NE(instance, nullptr);

  typedef nsresult(__stdcall * HandOffSlot)(void* self, const nsAString* list, int32_t commit,
                                            int32_t* result);
  typedef nsresult(__stdcall * ThreeStringsSlot)(void* self, const nsAString* first, const nsAString* second,
                                                 const nsAString* third);
  void** table = TableOf(instance);
  HostString taskList(u"P#@$@#1#@$@#U#@$@#C#@$@#");
  const nsAString& list = taskList;
  int32_t answer[2] = {0x55555555, 0x55555555};
  EXPECT_EQ(reinterpret_cast<HandOffSlot>(table[6])(instance, &list, 0, &answer[0]), NS_OK);
  EXPECT_EQ(answer[0], 1);
  EXPECT_EQ(answer[1], 0x55555555);
  EXPECT_EQ(agent.Journal(), L"Create\nQueueTask [1]U [0] [0] [1]C [1]P 1 0 5\nCommitBatch 0\nRelease\n");

  HostString page(u"http://www.example.com/");
  HostString empty(u"");
  const nsAString& pageUrl = page;
  const nsAString& nothing = empty;
  EXPECT_EQ(reinterpret_cast<ThreeStringsSlot>(table[7])(instance, &pageUrl, &nothing, &nothing), NS_OK);

  EXPECT_EQ(static_cast<nsISupports*>(instance)->Release(), 0u);
  EXPECT_EQ(host.ForeignReferences(), 0);
}

}  // namespace
