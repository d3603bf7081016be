// IKestrixComponent as component/IKestrixComponent.idl gives it to the
// browser's script, declared here apart from the library's own headers, so
// that a host calling through it checks the slot order from outside.
#pragma once

#include "xpcom/nsCore.h"

// {9665161F-EED8-4333-8D71-131845CAA600}
constexpr nsIID kScriptedKestrixComponentIID = {
    0x9665161F, 0xEED8, 0x4333, {0x8D, 0x71, 0x13, 0x18, 0x45, 0xCA, 0xA6, 0x00}};
constexpr nsCID kScriptedKestrixComponentCID = {
    0xA7FD39A5, 0x5F8B, 0x4D14, {0x9E, 0x13, 0x23, 0xCD, 0xC1, 0x90, 0x38, 0x27}};
constexpr char kScriptedKestrixComponentContractID[] = "@kestrix.net/kestrixcomponent;1";

class ScriptedKestrixComponent : public nsISupports {
public:
  NS_IMETHOD AddTasks(const nsAString& taskList, const nsAString& commitFlag) = 0;
  NS_IMETHOD CheckElement(const nsAString& pageUrl, const nsAString& markup) = 0;
  NS_IMETHOD HideFloatBar() = 0;
};
