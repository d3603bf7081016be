// The bridge's target on Windows: one KestrixComponent.dll instance, loaded
// from the program's own folder through NSGetModule as a browser loads it,
// with the host's XPCOM library beside it. Text of the messages reaches it as
// UTF-16, converted the way the component converts it.
// Made, used and released on the one thread that runs the message loop.
#pragma once

#include <windows.h>

#include <string>

#include "bridge/Session.h"
#include "bridge/TextConversion.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"

constexpr char kComponentLibraryFile[] = "KestrixComponent.dll";

class ComponentTarget final : public BridgeTarget {
public:
  ComponentTarget();
  // Releases the instance (its destruction runs), then the module.
  ~ComponentTarget();
  ComponentTarget(const ComponentTarget&) = delete;
  ComponentTarget& operator=(const ComponentTarget&) = delete;

  // Loads, registers and creates the component; false with LoadError() saying why.
  bool Load();
  const std::string& LoadError() const { return loadError; }
  // Releases the instance; the count it answered, 0 when it was destroyed.
  uint32_t Release();

  bool CheckElement(const std::string& page, const std::string& markup, std::string* error) override;
  bool HideFloatBar(std::string* error) override;
  bool ToComponentText(const std::string& utf8, std::string* text) override;
  bool AddTasks(const std::string& taskList, bool commit, bool* handedOver, std::string* error) override;
  bool OfferLink(const std::string& page, const std::string& link, const std::string& text,
                 std::string* error) override;
  std::vector<HostFinding> Status() override;
  void NoteTiming(const RequestId& id, const std::string& timing) override;

private:
  // The wide path of a file shipped beside the program, and its name in the
  // system code page; false with loadError saying why there is none.
  bool FindShippedFile(const std::wstring& folder, const char* name, std::wstring* path,
                       std::string* nativePath);
  bool Available(std::string* error) const;

  XpcomHost host;
  ScriptedKestrixComponent2* component = nullptr;
  std::string loadError = "not loaded yet";
  std::wstring widePage;
  std::wstring wideMarkup;
  std::wstring wideLink;
  std::wstring wideText;
};
