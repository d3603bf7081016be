#include "component/KestrixComponent.h"
#include "floatbar/FloatBar.h"

bool KestrixComponent::CreateFloatBar() { return false; }
void KestrixComponent::DestroyFloatBar() {}
void KestrixComponent::PaintFloatBar() {}
