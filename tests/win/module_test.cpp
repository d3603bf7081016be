// Module registration, as a browser drives it: the host loads
// KestrixComponent.dll by its path and reaches it only through NSGetModule
// and the frozen interfaces. Nothing of the component is linked in here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "base/WinOwners.h"
#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "harness/MessagePump.h"
#include "harness/WindowSearch.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"
#include "tests/host/StandInXpcom.h"
#include "tests/support/WindowWatch.h"
#include "xpcom/nsIFactory.h"

namespace {

constexpr nsresult NS_ERROR_UNEXPECTED = 0x8000FFFFu;
// {01234567-89AB-CDEF-0123-456789ABCDEF}
constexpr nsCID kOtherCID = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
// Neither null nor a real object. An out pointer that starts with this value and ends as null was
// cleared by the call. It must not be dereferenced.
void* const kUntouched = reinterpret_cast<void*>(0x1);

// The full path, used to load the component, to find its loaded module again and as the location
// expected in the registration.
std::string ComponentPath() { return ProgramFolder() + "KestrixComponent.dll"; }
std::string XpcomPath() { return ProgramFolder() + kStandInXpcomFile; }

// Gives null when the module lacks the export. The step through void* avoids the warning some
// compilers give for a direct cast between unrelated function pointer types.
template <typename Proc>
Proc ProcAddress(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The stand-in XPCOM library as the test sees it: the same loaded module that
// the glue loads by its path.
class StandInXpcom {
public:
  // Loading a path that is already loaded gives the same module with one more reference, so the
  // counters read here are the ones the glue's calls change. Holding that reference also keeps
  // them alive when the glue lets go of the library. The reset clears what an earlier test left in
  // them.
  StandInXpcom() : module(LoadLibraryA(XpcomPath().c_str())) {
    reset = ProcAddress<StandInXpcomResetProc>(module.get(), "StandInXpcomReset");
    fail = ProcAddress<StandInXpcomFailProc>(module.get(), "StandInXpcomFail");
    calls = ProcAddress<StandInXpcomCallsProc>(module.get(), "StandInXpcomCalls");
    lastPath = ProcAddress<StandInXpcomLastPathProc>(module.get(), "StandInXpcomLastPath");
    if (reset) reset();
  }
  // To be checked before the other methods, which call through these pointers without a test of
  // their own.
  bool Loaded() const { return reset && fail && calls && lastPath; }
  void Reset() { reset(); }
  // Sets the code with which NS_GetFrozenFunctions answers from now on; NS_OK makes it succeed.
  void Fail(nsresult failure) { fail(failure); }
  int Calls() { return calls(); }
  std::string LastPath() { return lastPath(); }

private:
  LibraryHandle module;
  StandInXpcomResetProc reset = nullptr;
  StandInXpcomFailProc fail = nullptr;
  StandInXpcomCallsProc calls = nullptr;
  StandInXpcomLastPathProc lastPath = nullptr;
};

class ModuleTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(xpcom.Loaded());
    ASSERT_EQ(host.LoadComponentLibrary(ComponentPath()), NS_OK);
    ASSERT_NE(host.Module(), nullptr);
  }

  // Hands the caller one reference to release. A failed request gives null, as does one that left
  // the pointer unset, so callers check for null before they use it.
  nsIFactory* ClassObject() {
    void* factory = kUntouched;
    EXPECT_EQ(host.ModuleClassObject(kScriptedKestrixComponentCID, kIFactoryIID, &factory), NS_OK);
    return static_cast<nsIFactory*>(factory == kUntouched ? nullptr : factory);
  }

  StandInXpcom xpcom;
  XpcomHost host{XpcomPath()};
};

TEST_F(ModuleTest, NSGetModuleGivesAFreshModuleEachCall) {
  // Finds the module the host has already loaded and takes no reference on it, so there is nothing
  // to free.
  HMODULE library = GetModuleHandleA(ComponentPath().c_str());
  ASSERT_NE(library, nullptr);
  auto getModule = ProcAddress<nsGetModuleProc>(library, "NSGetModule");
  ASSERT_NE(getModule, nullptr);

  nsIModule* second = nullptr;
  ASSERT_EQ(getModule(host.ComponentManager(), nullptr, &second), NS_OK);
  ASSERT_NE(second, nullptr);
  // Each call builds an object of its own. The second one's count falls to zero on a single
  // release, while the host's module lives on.
  EXPECT_NE(second, host.Module());
  EXPECT_EQ(second->Release(), 0u);

  void* asSupports = nullptr;
  // Asking for nsISupports gives the same address and adds a reference. The release below brings
  // the count back to 1, the one the host holds.
  ASSERT_EQ(host.Module()->QueryInterface(kISupportsIID, &asSupports), NS_OK);
  EXPECT_EQ(asSupports, host.Module());
  EXPECT_EQ(host.Module()->Release(), 1u);
  // A refused interface must also clear the out pointer, which is why it does not start as null.
  void* other = kUntouched;
  EXPECT_EQ(host.Module()->QueryInterface(kIFactoryIID, &other), NS_ERROR_NO_INTERFACE);
  EXPECT_EQ(other, nullptr);

  // A null place for the result is answered with an error and not written through.
  EXPECT_EQ(getModule(host.ComponentManager(), nullptr, nullptr), NS_ERROR_NULL_POINTER);
}

TEST_F(ModuleTest, RegistrationHandsTheRegistrarTheComponentAndUnregistrationForgetsIt) {
  // Set before RegisterSelf, so that the record can be checked for exactly these values: the
  // module has to pass them on to the registrar unchanged.
  host.loaderString = "rel:KestrixComponent.dll";
  host.type = "application/x-mozilla-native";
  ASSERT_EQ(host.RegisterSelf(), NS_OK);
  ASSERT_EQ(host.Registrations().size(), 1u);
  const FactoryLocation& record = host.Registrations()[0];
  EXPECT_TRUE(record.cid == kScriptedKestrixComponentCID);
  EXPECT_EQ(record.description, "Kestrix browser helper component");
  EXPECT_EQ(record.contractID, "@kestrix.net/kestrixcomponent;1");
  EXPECT_EQ(record.location, ComponentPath());
  EXPECT_EQ(record.loaderString, "rel:KestrixComponent.dll");
  EXPECT_EQ(record.type, "application/x-mozilla-native");
  EXPECT_EQ(host.ForeignReferences(), 0);
  // Registration alone does not start the glue.
  EXPECT_EQ(xpcom.Calls(), 0);

  // Creating by contract ID shows that the record can be used, not just that it was stored.
  void* instance = nullptr;
  ASSERT_EQ(host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                            kScriptedKestrixComponentIID, &instance),
            NS_OK);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(static_cast<nsISupports*>(instance)->Release(), 0u);

  ASSERT_EQ(host.UnregisterSelf(), NS_OK);
  EXPECT_TRUE(host.Registrations().empty());
  // Set again, so that the null checked below must come from the failed call.
  instance = kUntouched;
  EXPECT_EQ(host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                            kScriptedKestrixComponentIID, &instance),
            NS_ERROR_FACTORY_NOT_REGISTERED);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(host.ForeignReferences(), 0);
}

// The bar window that construction makes, and destruction frees, is what
// shows from outside that an object was built and taken down in full.
TEST_F(ModuleTest, CreateRequestsAnswerAsTheComponentDoes) {
  nsIFactory* factory = ClassObject();
  ASSERT_NE(factory, nullptr);

  // Measured on one plain object instead of fixed in the test, since what matters to the rows
  // below is that each construction makes the same number of windows, whatever that number is.
  int windowsOfOne = 0;
  {
    // The inner scope ends this watch before the rows start watches of their own.
    WindowWatch watch;
    ASSERT_TRUE(watch.Watching());
    void* instance = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, kISupportsIID, &instance), NS_OK);
    // Read while the object is alive; the release that follows must destroy the same number of
    // windows.
    windowsOfOne = watch.Created();
    EXPECT_GE(windowsOfOne, 1) << "construction makes the bar's window";
    EXPECT_EQ(watch.Destroyed(), 0);
    EXPECT_EQ(static_cast<nsISupports*>(instance)->Release(), 0u);
    EXPECT_EQ(watch.Destroyed(), windowsOfOne);
  }

  // Any object that is not null will do as the outer one, and the component manager is at hand.
  nsISupports* outer = host.ComponentManager();
  struct Row {
    const char* name;
    nsISupports* outer;
    nsIID iid;
    nsresult result;
    // Tells the two refusals apart. An outer object is turned down before anything is built, so no
    // window appears. An unknown interface is noticed after construction, so the windows appear
    // and are gone again when the call returns.
    bool constructs;
  } rows[] = {
      {"outer object", outer, kScriptedKestrixComponentIID, NS_ERROR_NO_AGGREGATION, false},
      {"outer object, nsISupports", outer, kISupportsIID, NS_ERROR_NO_AGGREGATION, false},
      {"nsISupports", nullptr, kISupportsIID, NS_OK, true},
      {"IKestrixComponent", nullptr, kScriptedKestrixComponentIID, NS_OK, true},
      {"IKestrixComponent2", nullptr, kScriptedKestrixComponent2IID, NS_OK, true},
      {"nsIFactory", nullptr, kIFactoryIID, NS_ERROR_NO_INTERFACE, true},
      {"nsIModule", nullptr, kIModuleIID, NS_ERROR_NO_INTERFACE, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WindowWatch watch;
    void* place = kUntouched;
    ASSERT_EQ(factory->CreateInstance(row.outer, row.iid, &place), row.result);
    EXPECT_EQ(watch.Created(), row.constructs ? windowsOfOne : 0);
    EXPECT_EQ(host.ForeignReferences(), 0);
    // On failure the pointer is null and whatever was built has been taken down, so there is
    // nothing to release.
    if (NS_FAILED(row.result)) {
      EXPECT_EQ(place, nullptr);
      EXPECT_EQ(watch.Destroyed(), watch.Created());
      continue;
    }
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(watch.Destroyed(), 0);
    // The caller holds the one reference.
    auto* instance = static_cast<nsISupports*>(place);
    // A count of 2 after one AddRef shows that CreateInstance returned the object with exactly one
    // reference.
    EXPECT_EQ(instance->AddRef(), 2u);
    EXPECT_EQ(instance->Release(), 1u);
    EXPECT_EQ(instance->Release(), 0u);
    EXPECT_EQ(watch.Destroyed(), watch.Created());
  }

  // Locking and unlocking are both accepted and leave the factory's own count alone: a single
  // release still brings it to zero.
  EXPECT_EQ(factory->LockFactory(1), NS_OK);
  EXPECT_EQ(factory->LockFactory(0), NS_OK);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(host.ForeignReferences(), 0);
}

TEST_F(ModuleTest, ClassObjectOnlyForTheComponentsClass) {
  struct Row {
    const char* name;
    nsCID cid;
    nsIID iid;
    nsresult result;
  } rows[] = {
      {"nsIFactory", kScriptedKestrixComponentCID, kIFactoryIID, NS_OK},
      {"nsISupports", kScriptedKestrixComponentCID, kISupportsIID, NS_OK},
      {"not a factory's interface", kScriptedKestrixComponentCID, kIModuleIID, NS_ERROR_NO_INTERFACE},
      {"another class", kOtherCID, kIFactoryIID, NS_ERROR_FACTORY_NOT_REGISTERED},
      {"nsISupports' ID as a class", kISupportsIID, kIFactoryIID, NS_ERROR_FACTORY_NOT_REGISTERED},
  };
  // The class is judged before the interface matters: an unknown class gives "not registered", the
  // right class with an unsupported interface gives "no interface". In both cases the out pointer
  // is cleared.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    void* place = kUntouched;
    ASSERT_EQ(host.ModuleClassObject(row.cid, row.iid, &place), row.result);
    if (NS_FAILED(row.result)) {
      EXPECT_EQ(place, nullptr);
    } else {
      ASSERT_NE(place, nullptr);
      // A count of zero shows that the caller held the one reference to the class object.
      EXPECT_EQ(static_cast<nsISupports*>(place)->Release(), 0u);
    }
    EXPECT_EQ(host.ForeignReferences(), 0);
  }
}

TEST_F(ModuleTest, TheModuleNeverAgreesToUnload) {
  // Starts as 1, so that the 0 read afterwards was written by the call even though it reports
  // failure.
  int32_t okToUnload = 1;
  EXPECT_EQ(host.Module()->CanUnload(host.ComponentManager(), &okToUnload), NS_ERROR_FAILURE);
  EXPECT_EQ(okToUnload, 0);

  // The same question after a class object was made and released, which has also started the glue.
  // The answer must not change.
  nsIFactory* factory = ClassObject();
  ASSERT_NE(factory, nullptr);
  factory->Release();
  okToUnload = 1;
  EXPECT_EQ(host.Module()->CanUnload(host.ComponentManager(), &okToUnload), NS_ERROR_FAILURE);
  EXPECT_EQ(okToUnload, 0);
}

TEST_F(ModuleTest, GlueStartsOnceFromTheHostsXpcomLibrary) {
  EXPECT_EQ(xpcom.Calls(), 0);
  // The first request starts the glue and the later ones find it running, so the count stays at 1.
  // It must not rise although each factory is released before the next request.
  for (int request = 1; request <= 3; ++request) {
    SCOPED_TRACE(request);
    nsIFactory* factory = ClassObject();
    ASSERT_NE(factory, nullptr);
    factory->Release();
    EXPECT_EQ(xpcom.Calls(), 1);
    // The path is the one the host was given, so the glue asks the host for it and does not search
    // by itself.
    EXPECT_EQ(xpcom.LastPath(), XpcomPath());
    EXPECT_EQ(host.ForeignReferences(), 0);
  }
}

// A component manager in front of the host's that keeps the first caller of
// QueryInterface at its door until a second one comes, or half a second has
// passed: two first class-object requests then overlap in the glue's start.
class Doorkeeper final : public nsIComponentManager {
public:
  // Keeps a plain pointer without a reference, so the host's manager has to outlive this object.
  explicit Doorkeeper(nsIComponentManager* host) : host(host) {}

  // The first caller waits and the second, whose increment gives 2, passes straight through and
  // ends the wait. The time limit is needed because a glue that lets one thread start at a time
  // never sends the second one here while the first is inside. The unsigned subtraction stays
  // right when the tick count wraps.
  NS_IMETHOD QueryInterface(const nsIID& iid, void** result) override {
    if (InterlockedIncrement(&callers) == 1)
      for (DWORD start = GetTickCount(); callers < 2 && GetTickCount() - start < 500;) Sleep(1);
    return host->QueryInterface(iid, result);
  }
  // Fixed answers, because the object lives on the test's stack and no reference count decides
  // when it ends.
  NS_IMETHOD_(uint32_t) AddRef() override { return 2; }
  NS_IMETHOD_(uint32_t) Release() override { return 1; }
  // This and the methods below refuse: the test needs just QueryInterface from this object, and a
  // start that relied on the others would fail visibly.
  NS_IMETHOD GetClassObject(const nsCID&, const nsIID&, void**) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD GetClassObjectByContractID(const char*, const nsIID&, void**) override {
    return NS_ERROR_NOT_IMPLEMENTED;
  }
  NS_IMETHOD CreateInstance(const nsCID&, nsISupports*, const nsIID&, void**) override {
    return NS_ERROR_NOT_IMPLEMENTED;
  }
  NS_IMETHOD CreateInstanceByContractID(const char*, nsISupports*, const nsIID&, void**) override {
    return NS_ERROR_NOT_IMPLEMENTED;
  }

private:
  nsIComponentManager* host;
  // Written by one thread while another polls it. The increment is interlocked, and volatile makes
  // the waiting loop read the value anew on each pass.
  volatile LONG callers = 0;
};

// Both requests must succeed with a usable factory while the library is started once. A check for
// "already started" without protection would let both threads start it, and the count would be 2.
TEST_F(ModuleTest, GlueStartsOnceWhenTwoThreadsAskForTheFirstClassObjectAtOnce) {
  // Declared before the threads and alive until both are joined, since they use its address.
  Doorkeeper door(host.ComponentManager());
  // Starts as an error, so a thread that never stored its result cannot pass for a success.
  nsresult results[2] = {NS_ERROR_UNEXPECTED, NS_ERROR_UNEXPECTED};
  void* factories[2] = {kUntouched, kUntouched};
  // Each thread writes to its own element, so the results need no lock.
  std::thread first([&] {
    results[0] =
        host.Module()->GetClassObject(&door, kScriptedKestrixComponentCID, kIFactoryIID, &factories[0]);
  });
  std::thread second([&] {
    results[1] =
        host.Module()->GetClassObject(&door, kScriptedKestrixComponentCID, kIFactoryIID, &factories[1]);
  });
  // Both joins come before the first assertion. They make the results visible here, and an
  // assertion that returned earlier would destroy a thread still joinable, which ends the program.
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(results[i], NS_OK);
    ASSERT_NE(factories[i], kUntouched);
    ASSERT_NE(factories[i], nullptr);
    EXPECT_EQ(static_cast<nsISupports*>(factories[i])->Release(), 0u);
  }
  EXPECT_EQ(xpcom.Calls(), 1);
  EXPECT_EQ(host.ForeignReferences(), 0);
}

// A file that exists and is no library.
class NotALibrary {
public:
  NotALibrary() {
    // The folder from GetTempPathA ends in a backslash, so the name can be appended directly.
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    path = std::string(folder) + "KestrixNotALibrary.dll";
    // Opened without sharing; the handle closes at the end of the constructor, so that the later
    // attempt to load the file fails for its content and not for a sharing conflict.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    // 13 is the length of the text without its terminator.
    WriteFile(file.get(), "not a library", 13, &written, nullptr);
  }
  ~NotALibrary() { DeleteFileA(path.c_str()); }
  std::string path;
};

// Does without the fixture, since each row needs a host with its own library path. Every row fails
// first and then succeeds with the same host and the same loaded component, which shows that a
// failed start is not remembered.
TEST(GlueStartUp, FailuresGiveNoClassObjectAndALaterRequestStartsAgain) {
  StandInXpcom xpcom;
  ASSERT_TRUE(xpcom.Loaded());
  NotALibrary notALibrary;
  struct Row {
    const char* name;
    std::string xpcomLibrary;
    bool directoryService;
    nsresult frozenFunctions;
    nsresult result;
  } rows[] = {
      {"no XpcomLib", "", true, NS_OK, NS_ERROR_FAILURE},
      {"no directory service", XpcomPath(), false, NS_OK, NS_ERROR_FACTORY_NOT_REGISTERED},
      {"no file", ProgramFolder() + "KestrixNoSuchXpcom.dll", true, NS_OK, NS_ERROR_FAILURE},
      {"not a library", notALibrary.path, true, NS_OK, NS_ERROR_FAILURE},
      {"no NS_GetFrozenFunctions", ProgramFolder() + kStandInXpcomBareFile, true, NS_OK, NS_ERROR_FAILURE},
      {"NS_GetFrozenFunctions refuses", XpcomPath(), true, NS_ERROR_UNEXPECTED, NS_ERROR_UNEXPECTED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Reset comes first because it also clears a failure set earlier; after Fail it would undo the
    // row's setting.
    xpcom.Reset();
    xpcom.Fail(row.frozenFunctions);
    XpcomHost host(row.xpcomLibrary);
    host.OfferDirectoryService(row.directoryService);
    ASSERT_EQ(host.LoadComponentLibrary(ComponentPath()), NS_OK);
    // Registration succeeds in each row, as it does not need the glue.
    ASSERT_EQ(host.RegisterSelf(), NS_OK);

    void* place = kUntouched;
    // The same failure must come out of a direct request and of a creation by contract ID. The
    // second is also a new attempt after a failed one, so a half-finished start taken for a
    // complete one would show here.
    EXPECT_EQ(host.ModuleClassObject(kScriptedKestrixComponentCID, kIFactoryIID, &place), row.result);
    EXPECT_EQ(place, nullptr);
    place = kUntouched;
    EXPECT_EQ(host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                              kScriptedKestrixComponentIID, &place),
              row.result);
    EXPECT_EQ(place, nullptr);
    EXPECT_EQ(host.ForeignReferences(), 0);
    // Matters for the row with the bare library: it was loaded, found to lack the function, and
    // must have been unloaded again. GetModuleHandleA finds nothing under its name then.
    EXPECT_EQ(GetModuleHandleA(kStandInXpcomBareFile), nullptr);

    // Nothing of the failed start stays behind.
    xpcom.Reset();
    // Puts right whatever the row had broken, the path or the directory service; the reset above
    // removed the failure code.
    host.SetXpcomLibrary(XpcomPath());
    host.OfferDirectoryService(true);
    ASSERT_EQ(host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                              kScriptedKestrixComponentIID, &place),
              NS_OK);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(static_cast<nsISupports*>(place)->Release(), 0u);
    // Counted since the last reset, so the successful attempt reached the library exactly once.
    EXPECT_EQ(xpcom.Calls(), 1);
  }
}

// The bar as the script's side sees it: a visible dialog window of this thread.
HWND PumpUntilShown(DWORD timeoutMs) {
  // The window belongs to this thread and gets its messages just while the thread pumps, so plain
  // sleeping would not do. Gives null when the time runs out.
  HWND bar = nullptr;
  PumpUntil([&] { return (bar = FindVisibleThreadDialog(GetCurrentThreadId())) != nullptr; }, timeoutMs);
  return bar;
}

// The component loaded and registered by the host as a browser does it,
// with the stand-in agent and an install whose bar shows after 50 ms.
class ModuleHandOff : public ::testing::Test {
protected:
  // Agent, files and registry are in place before the component is loaded, so an instance a test
  // creates meets a complete install. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(agent.Loaded());
    ASSERT_TRUE(agent.Register());
    agent.Reset();
    install.WriteStandardFiles(1, 50);
    ASSERT_TRUE(install.PointRegistryHere());
    ASSERT_EQ(host.LoadComponentLibrary(ComponentPath()), NS_OK);
    ASSERT_EQ(host.RegisterSelf(), NS_OK);
  }
  // A new instance as the first interface, holding the caller's one reference.
  void* Create() {
    // Stays null when creation fails, so callers check the result before they use it.
    void* place = nullptr;
    EXPECT_EQ(host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                              kScriptedKestrixComponentIID, &place),
              NS_OK);
    return place;
  }

  // Members are destroyed in reverse order: the host goes first and the apartment last, so COM is
  // still available while the component and the agent are taken down.
  ComApartment apartment;
  StandInAgentHandle agent;
  InstallTree install;
  XpcomHost host{XpcomPath()};
};

// Each of the script's three operations through its own slot, as the host
// declares the interface, with effects only that operation has.
TEST_F(ModuleHandOff, TheScriptsOperationsThroughTheHostReachTheAgentAndTheBar) {
  void* place = Create();
  // The cast from void* is right because the pointer was requested under this interface's own ID.
  auto* component = static_cast<ScriptedKestrixComponent*>(place);
  ASSERT_NE(component, nullptr);
  // The fields are split at "#@$@#". The journal shows where they end up: U as the link, C as its
  // text and P as the page, each after its length in brackets. The second argument comes out in
  // CommitBatch 1, whereas a click on the bar gives 0.
  EXPECT_EQ(component->AddTasks(HostString(u"P#@$@#1#@$@#U#@$@#C#@$@#"), HostString(u"1")), NS_OK);
  EXPECT_EQ(agent.Journal(), L"Create\nQueueTask [1]U [0] [0] [1]C [1]P 1 0 5\nCommitBatch 1\nRelease\n");
  agent.Reset();

  // A media element arms the bar; an empty check after it changes nothing:
  // the bar still comes, and its click hands over the media link.
  SetCursorPos(300, 300);
  const std::u16string page = u"http://site.example/dir/page.html";
  EXPECT_EQ(component->CheckElement(HostString(page), HostString(u"<embed src=\"clip.swf\">")), NS_OK);
  EXPECT_EQ(component->CheckElement(HostString(u""), HostString(u"")), NS_OK);
  HWND bar = PumpUntilShown(3000);
  ASSERT_NE(bar, nullptr);
  // SendMessage returns after the window has handled the message, so the hand-off is complete when
  // the second call returns and the journal can be read without pumping.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(agent.Journal(),
            L"Create\nQueueTask [32]http://site.example/dir/clip.swf [0] [0] [0] "
            L"[33]http://site.example/dir/page.html 1 0 5\nCommitBatch 0\nRelease\n");
  EXPECT_FALSE(IsWindowVisible(bar));

  // HideFloatBar takes a shown bar away.
  component->CheckElement(HostString(page), HostString(u"<embed src=\"clip.swf\">"));
  // The same window comes back: the object hides and shows one bar and does not make a new one for
  // each offer.
  ASSERT_EQ(PumpUntilShown(3000), bar);
  EXPECT_EQ(component->HideFloatBar(), NS_OK);
  EXPECT_FALSE(IsWindowVisible(bar));

  EXPECT_EQ(component->Release(), 0u);
  EXPECT_FALSE(IsWindow(bar)) << "the last release destroys the object";
}

// The second interface's slots from outside, as a script reaches them: its
// answer in a 32-bit boolean, and an offer that a click hands over.
TEST_F(ModuleHandOff, TheSecondInterfacesOperationsThroughTheHost) {
  void* place = Create();
  ASSERT_NE(place, nullptr);
  auto* first = static_cast<ScriptedKestrixComponent*>(place);
  void* secondPlace = nullptr;
  // Adds a reference for the second pointer. Both interfaces share one address, so the release
  // through the first leaves a count of 1, which now belongs to the second.
  ASSERT_EQ(first->QueryInterface(kScriptedKestrixComponent2IID, &secondPlace), NS_OK);
  EXPECT_EQ(secondPlace, place);
  EXPECT_EQ(first->Release(), 1u);
  auto* component = static_cast<ScriptedKestrixComponent2*>(secondPlace);

  // Neither true nor false, so the 1 compared below must have been written by the call, across the
  // full width of the boolean.
  PRBool handedOver = 7;
  EXPECT_EQ(component->HandOffTasks(HostString(u"P#@$@#1#@$@#U#@$@#C#@$@#"), 1, &handedOver), NS_OK);
  EXPECT_EQ(handedOver, 1);
  EXPECT_EQ(agent.Journal(), L"Create\nQueueTask [1]U [0] [0] [1]C [1]P 1 0 5\nCommitBatch 1\nRelease\n");
  agent.Reset();
  // A failed commit does not make the call itself fail: it returns NS_OK and reports the failure
  // in the boolean, which goes from 1 to 0.
  agent.Fail(kAgentFailCommit);
  EXPECT_EQ(component->HandOffTasks(HostString(u"P#@$@#1#@$@#U#@$@#C#@$@#"), 0, &handedOver), NS_OK);
  EXPECT_EQ(handedOver, 0);
  agent.Reset();

  SetCursorPos(300, 300);
  // Link and text are given directly here, with no markup to read them from, and reach the agent
  // as given: 27 characters of link, 7 of text and 25 of page address.
  EXPECT_EQ(component->OfferLink(HostString(u"http://site.example/watch"),
                                 HostString(u"http://media.example/v.webm"), HostString(u"A video")),
            NS_OK);
  HWND bar = PumpUntilShown(3000);
  ASSERT_NE(bar, nullptr);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(agent.Journal(),
            L"Create\nQueueTask [27]http://media.example/v.webm [0] [0] [7]A video "
            L"[25]http://site.example/watch 1 0 5\nCommitBatch 0\nRelease\n");
  EXPECT_FALSE(IsWindowVisible(bar));

  // The first interface's slots answer through the second's pointer.
  component->OfferLink(HostString(u"http://site.example/watch"), HostString(u"http://media.example/v.webm"),
                       HostString(u""));
  // An offer with an empty text still brings up the bar, in the same window as before.
  ASSERT_EQ(PumpUntilShown(3000), bar);
  EXPECT_EQ(component->HideFloatBar(), NS_OK);
  EXPECT_FALSE(IsWindowVisible(bar));

  // Releasing through the second interface ends the same object, and its window goes with it.
  EXPECT_EQ(component->Release(), 0u);
  EXPECT_FALSE(IsWindow(bar));
}

}  // namespace
