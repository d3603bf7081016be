#include "component/KestrixComponent.h"
#include "floatbar/FloatBar.h"

void KestrixComponent::ArmFloatBar(int32_t x, int32_t y) {
  offsetX = x;
  offsetY = y;
}
void KestrixComponent::StartShowDelay() {}
void KestrixComponent::CancelShowDelay() {}
void KestrixComponent::ShowFloatBar() {}
void KestrixComponent::DismissFloatBar() {}
