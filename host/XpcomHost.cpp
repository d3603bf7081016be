#include "host/XpcomHost.h"

#include <cstring>

#include "xpcom/nsIFactory.h"

static std::string TextOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

class XpcomHost::Manager final : public nsIComponentManager,
                                 public nsIServiceManager,
                                 public nsIComponentRegistrar {
public:
  explicit Manager(XpcomHost* host) : host(host) {}

  NS_IMETHOD QueryInterface(const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    if (iid == kISupportsIID || iid == kIComponentManagerIID)
      *result = static_cast<nsIComponentManager*>(this);
    else if (iid == kIServiceManagerIID)
      *result = static_cast<nsIServiceManager*>(this);
    else if (iid == kIComponentRegistrarIID)
      *result = static_cast<nsIComponentRegistrar*>(this);
    else
      return NS_ERROR_NO_INTERFACE;
    AddRef();
    return NS_OK;
  }
  // The host owns the manager; the count only tells who holds it.
  NS_IMETHOD_(uint32_t) AddRef() override {
    InterlockedIncrement(&host->references);
    return uint32_t(InterlockedIncrement(&refCount));
  }
  NS_IMETHOD_(uint32_t) Release() override {
    InterlockedDecrement(&host->references);
    return uint32_t(InterlockedDecrement(&refCount));
  }

  // nsIComponentManager: by the registrar's records, then the module.
  NS_IMETHOD GetClassObject(const nsCID& cid, const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    if (!host->FindClass(cid) || !host->module) return NS_ERROR_FACTORY_NOT_REGISTERED;
    return host->module->GetClassObject(this, cid, iid, result);
  }
  NS_IMETHOD GetClassObjectByContractID(const char* contractID, const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    const FactoryLocation* found = host->FindContract(contractID);
    if (!found) return NS_ERROR_FACTORY_NOT_REGISTERED;
    return GetClassObject(found->cid, iid, result);
  }
  NS_IMETHOD CreateInstance(const nsCID& cid, nsISupports* outer, const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    nsIFactory* factory = nullptr;
    nsresult rv = GetClassObject(cid, kIFactoryIID, reinterpret_cast<void**>(&factory));
    if (NS_FAILED(rv)) return rv;
    if (!factory) return NS_ERROR_FAILURE;
    rv = factory->CreateInstance(outer, iid, result);
    factory->Release();
    return rv;
  }
  NS_IMETHOD CreateInstanceByContractID(const char* contractID, nsISupports* outer, const nsIID& iid,
                                        void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    const FactoryLocation* found = host->FindContract(contractID);
    if (!found) return NS_ERROR_FACTORY_NOT_REGISTERED;
    return CreateInstance(found->cid, outer, iid, result);
  }

  // nsIServiceManager: the directory service only.
  NS_IMETHOD GetService(const nsCID& cid, const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    return NS_ERROR_FACTORY_NOT_REGISTERED;
  }
  NS_IMETHOD GetServiceByContractID(const char* contractID, const nsIID& iid, void** result) override;

  // nsIComponentRegistrar: factory locations only.
  NS_IMETHOD AutoRegister(nsIFile*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD AutoUnregister(nsIFile*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD RegisterFactory(const nsCID&, const char*, const char*, nsIFactory*) override {
    return NS_ERROR_NOT_IMPLEMENTED;
  }
  NS_IMETHOD UnregisterFactory(const nsCID&, nsIFactory*) override { return NS_ERROR_NOT_IMPLEMENTED; }
  NS_IMETHOD RegisterFactoryLocation(const nsCID& cid, const char* className, const char* contractID,
                                     nsIFile* file, const char* loaderString, const char* type) override {
    FactoryLocation record{cid,
                           TextOrEmpty(className),
                           TextOrEmpty(contractID),
                           NativePathOf(file),
                           TextOrEmpty(loaderString),
                           TextOrEmpty(type)};
    Forget(cid, nullptr);
    host->registrations.push_back(record);
    return NS_OK;
  }
  NS_IMETHOD UnregisterFactoryLocation(const nsCID& cid, nsIFile* file) override {
    std::string path = NativePathOf(file);
    return Forget(cid, &path) ? NS_OK : NS_ERROR_FACTORY_NOT_REGISTERED;
  }

private:
  // Removes the records of cid (at location, when given); true when any went.
  bool Forget(const nsCID& cid, const std::string* location) {
    bool removed = false;
    auto& records = host->registrations;
    for (auto it = records.begin(); it != records.end();) {
      if (it->cid == cid && (!location || it->location == *location)) {
        it = records.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
    return removed;
  }

  XpcomHost* host;
  volatile LONG refCount = 0;
};

class XpcomHost::DirectoryService final : public nsIProperties {
public:
  explicit DirectoryService(XpcomHost* host) : host(host) {}

  NS_IMETHOD QueryInterface(const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    if (iid != kIPropertiesIID && iid != kISupportsIID) {
      *result = nullptr;
      return NS_ERROR_NO_INTERFACE;
    }
    AddRef();
    *result = static_cast<nsIProperties*>(this);
    return NS_OK;
  }
  NS_IMETHOD_(uint32_t) AddRef() override {
    InterlockedIncrement(&host->references);
    return uint32_t(InterlockedIncrement(&refCount));
  }
  NS_IMETHOD_(uint32_t) Release() override {
    InterlockedDecrement(&host->references);
    return uint32_t(InterlockedDecrement(&refCount));
  }

  // A new file for "XpcomLib"; NS_ERROR_FAILURE for any other key, as the
  // browser's directory service answers an unknown one.
  NS_IMETHOD Get(const char* property, const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    if (!property || strcmp(property, kXpcomLibraryKey) != 0) return NS_ERROR_FAILURE;
    if (host->xpcomLibraryPath.empty()) return NS_ERROR_FAILURE;
    HostFile* file = new HostFile(host->xpcomLibraryPath, &host->references);
    file->AddRef();
    nsresult rv = file->QueryInterface(iid, result);
    file->Release();
    return rv;
  }

private:
  XpcomHost* host;
  volatile LONG refCount = 0;
};

nsresult XpcomHost::Manager::GetServiceByContractID(const char* contractID, const nsIID& iid, void** result) {
  if (!result) return NS_ERROR_NULL_POINTER;
  *result = nullptr;
  if (!contractID || strcmp(contractID, kDirectoryServiceContractID) != 0 || !host->directoryServiceOffered)
    return NS_ERROR_FACTORY_NOT_REGISTERED;
  return host->directoryService->QueryInterface(iid, result);
}

XpcomHost::XpcomHost(std::string xpcomLibraryPath)
    : xpcomLibraryPath(std::move(xpcomLibraryPath)),
      manager(new Manager(this)),
      directoryService(new DirectoryService(this)) {}

XpcomHost::~XpcomHost() {
  ReleaseModule();
  if (location) location->Release();
  location = nullptr;
  if (library) FreeLibrary(library);
  library = nullptr;
  delete directoryService;
  directoryService = nullptr;
  delete manager;
  manager = nullptr;
}

nsIComponentManager* XpcomHost::ComponentManager() { return static_cast<nsIComponentManager*>(manager); }

nsresult XpcomHost::LoadComponentLibrary(const std::string& path) {
  if (library) return NS_ERROR_FAILURE;
  return AdoptLibrary(LoadLibraryA(path.c_str()), path);
}

nsresult XpcomHost::LoadComponentLibrary(const std::wstring& path, const std::string& nativePath) {
  if (library) return NS_ERROR_FAILURE;
  return AdoptLibrary(LoadLibraryW(path.c_str()), nativePath);
}

nsresult XpcomHost::AdoptLibrary(HMODULE loaded, const std::string& nativePath) {
  library = loaded;
  if (!library) return NS_ERROR_FAILURE;
  auto getModule =
      reinterpret_cast<nsGetModuleProc>(reinterpret_cast<void*>(GetProcAddress(library, "NSGetModule")));
  if (!getModule) return NS_ERROR_FAILURE;
  libraryPath = nativePath;
  location = new HostFile(nativePath, &references);
  location->AddRef();
  ownReferences = 1;
  return getModule(ComponentManager(), location, &module);
}

void XpcomHost::ReleaseModule() {
  if (module) module->Release();
  module = nullptr;
}

nsresult XpcomHost::RegisterSelf() {
  if (!module) return NS_ERROR_FAILURE;
  return module->RegisterSelf(ComponentManager(), location, loaderString.c_str(), type.c_str());
}

nsresult XpcomHost::UnregisterSelf() {
  if (!module) return NS_ERROR_FAILURE;
  return module->UnregisterSelf(ComponentManager(), location, loaderString.c_str());
}

nsresult XpcomHost::ModuleClassObject(const nsCID& cid, const nsIID& iid, void** result) {
  if (!module) return NS_ERROR_FAILURE;
  return module->GetClassObject(ComponentManager(), cid, iid, result);
}

nsresult XpcomHost::CreateInstance(const nsCID& cid, nsISupports* outer, const nsIID& iid, void** result) {
  return manager->CreateInstance(cid, outer, iid, result);
}

nsresult XpcomHost::CreateInstanceByContractID(const char* contractID, nsISupports* outer, const nsIID& iid,
                                               void** result) {
  return manager->CreateInstanceByContractID(contractID, outer, iid, result);
}

const FactoryLocation* XpcomHost::FindContract(const char* contractID) const {
  if (!contractID) return nullptr;
  for (const FactoryLocation& record : registrations)
    if (record.contractID == contractID) return &record;
  return nullptr;
}

const FactoryLocation* XpcomHost::FindClass(const nsCID& cid) const {
  for (const FactoryLocation& record : registrations)
    if (record.cid == cid) return &record;
  return nullptr;
}
