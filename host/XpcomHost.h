// The browser's side of XPCOM, as much of it as KestrixComponent.dll needs:
// the native messaging bridge's host of the component, and the one the tests,
// the benchmarks and the stand-in demo drive it with. It loads a component
// library by its path, calls its NSGetModule and reaches it only through the
// module and the frozen interfaces:
// - a component manager that is also the service manager and the registrar;
//   the registrar records every factory location it is given, and the
//   component manager creates by class ID or contract ID from those records;
// - a directory service (contract ID "@mozilla.org/file/directory_service;1")
//   whose "XpcomLib" names the host's XPCOM library (KestrixXpcom.dll beside
//   the program, or one of the caller's choosing);
// - files that know their native path.
// Every reference the library takes on the host's objects is counted.
// One thread; the host outlives whatever it hands out.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "host/HostFile.h"
#include "host/ProgramFolder.h"
#include "xpcom/nsIComponentManager.h"
#include "xpcom/nsIComponentRegistrar.h"
#include "xpcom/nsIModule.h"
#include "xpcom/nsIProperties.h"
#include "xpcom/nsIServiceManager.h"

// The host's XPCOM library, shipped beside the program that hosts the
// component: the file that "XpcomLib" names.
constexpr char kXpcomLibraryFile[] = "KestrixXpcom.dll";

// What the registrar was told by RegisterFactoryLocation.
struct FactoryLocation {
  nsCID cid;
  std::string description;
  std::string contractID;
  std::string location;
  std::string loaderString;
  std::string type;
};

class XpcomHost {
public:
  // xpcomLibraryPath: what the directory service answers for "XpcomLib".
  explicit XpcomHost(std::string xpcomLibraryPath);
  ~XpcomHost();
  XpcomHost(const XpcomHost&) = delete;
  XpcomHost& operator=(const XpcomHost&) = delete;

  // The file under "XpcomLib"; an empty path takes the entry away.
  void SetXpcomLibrary(std::string path) { xpcomLibraryPath = std::move(path); }
  // Whether the service manager offers the directory service at all.
  void OfferDirectoryService(bool offer) { directoryServiceOffered = offer; }

  // Loads the library at path and asks its NSGetModule for the module.
  // NS_ERROR_FAILURE when the library or its export cannot be had.
  nsresult LoadComponentLibrary(const std::string& path);
  // The same by its wide path; nativePath, the location the module is given,
  // must name the same file.
  nsresult LoadComponentLibrary(const std::wstring& path, const std::string& nativePath);
  nsIModule* Module() const { return module; }
  // Releases the module (the library stays loaded, as in the browser).
  void ReleaseModule();

  // The module's RegisterSelf and UnregisterSelf, with the library's location
  // and the host's loader string and type.
  nsresult RegisterSelf();
  nsresult UnregisterSelf();
  // The module's GetClassObject, whether the class is registered or not.
  nsresult ModuleClassObject(const nsCID& cid, const nsIID& iid, void** result);

  // Creation as the browser's script asks for it, through the records.
  nsresult CreateInstance(const nsCID& cid, nsISupports* outer, const nsIID& iid, void** result);
  nsresult CreateInstanceByContractID(const char* contractID, nsISupports* outer, const nsIID& iid,
                                      void** result);

  nsIComponentManager* ComponentManager();
  const std::vector<FactoryLocation>& Registrations() const { return registrations; }
  const std::string& LibraryPath() const { return libraryPath; }
  std::string loaderString = "rel:KestrixComponent.dll";
  std::string type = "application/x-mozilla-native";

  // References to the host's objects that are held outside the host.
  LONG ForeignReferences() const { return references - ownReferences; }

private:
  class Manager;
  class DirectoryService;
  friend class Manager;
  friend class DirectoryService;

  nsresult AdoptLibrary(HMODULE loaded, const std::string& nativePath);
  const FactoryLocation* FindContract(const char* contractID) const;
  const FactoryLocation* FindClass(const nsCID& cid) const;

  volatile LONG references = 0;
  LONG ownReferences = 0;
  std::string xpcomLibraryPath;
  bool directoryServiceOffered = true;
  std::string libraryPath;
  HMODULE library = nullptr;
  nsIModule* module = nullptr;
  HostFile* location = nullptr;
  Manager* manager = nullptr;
  DirectoryService* directoryService = nullptr;
  std::vector<FactoryLocation> registrations;
};
