// KestrixBridge.exe --check and the status message: every fact the host
// needs, found on this machine for this user (bridge/HostFinding.h). Windows
// only; COM must be initialised on the calling thread (the agent is created).
#pragma once

#include <string>
#include <vector>

#include "bridge/HostFinding.h"

// The component as the one asking knows it.
struct ComponentState {
  bool created = false;
  std::string error;  // when not created
};

// serving: the component that serves the session, or null to create one for
// the check and release it at once.
std::vector<HostFinding> CheckHost(const ComponentState* serving);
