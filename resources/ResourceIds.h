// The resource numbers of KestrixComponent.dll: its resource script
// (KestrixComponent.rc) and its code read them from here.
#pragma once

#define KESTRIX_FLOATBAR_DIALOG 101           // the float bar's dialog template
#define KESTRIX_FLOATBAR_MENU 102             // its drop-down menu
#define KESTRIX_DISABLE_FLOATBAR_COMMAND 40001  // the menu's one item: switch the bar off

#ifndef RC_INVOKED
constexpr int kFloatBarDialogId = KESTRIX_FLOATBAR_DIALOG;
constexpr int kFloatBarMenuId = KESTRIX_FLOATBAR_MENU;
constexpr int kDisableFloatBarCommand = KESTRIX_DISABLE_FLOATBAR_COMMAND;
#endif
