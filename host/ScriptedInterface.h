// IKestrixComponent and IKestrixComponent2 as component/IKestrixComponent.idl
// gives them to the browser's script, declared here apart from the library's
// own headers, so that a host calling through them checks the slot order
// from outside.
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

// {39035229-8712-45B7-A9DF-C03EA2F8803F}
constexpr nsIID kScriptedKestrixComponent2IID = {
    0x39035229, 0x8712, 0x45B7, {0xA9, 0xDF, 0xC0, 0x3E, 0xA2, 0xF8, 0x80, 0x3F}};

class ScriptedKestrixComponent2 : public ScriptedKestrixComponent {
public:
  // *handedOver: non-zero when every pair was queued and the batch committed.
  NS_IMETHOD HandOffTasks(const nsAString& taskList, PRBool commit, PRBool* handedOver) = 0;
  NS_IMETHOD OfferLink(const nsAString& pageUrl, const nsAString& linkUrl, const nsAString& linkText) = 0;
};
