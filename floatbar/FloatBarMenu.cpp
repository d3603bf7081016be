#include "component/KestrixComponent.h"
#include "floatbar/FloatBar.h"

void KestrixComponent::ShowFloatBarMenu() {}
void KestrixComponent::ConfirmDisableFloatBar() {}
