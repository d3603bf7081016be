#include "install/InstallDirectory.h"

#include "component/KestrixComponent.h"

bool KestrixComponent::ReadInstallDirectory() {
  installDir[0] = '\0';
  return false;
}

void KestrixComponent::LoadFloatBarSettings() {
  showEnabled = 0;
  showDelayMs = 500;
}
