// The drop-down arrow's menu and its one entry: switching the float bar off
// after the user confirms, at once and in UserConfig.ini.
#include <cstring>

#include "base/Path.h"
#include "component/KestrixComponent.h"
#include "floatbar/FloatBar.h"
#include "install/Language.h"

namespace {

constexpr char kBuiltInMenuText[] = "Disable Flash-Media Apperceive";
constexpr size_t kMenuTextSize = 200;
constexpr size_t kForbidTextSize = 200;
constexpr size_t kForbidCaptionSize = 100;
// No is the default button, so a stray Enter leaves the bar enabled.
constexpr UINT kConfirmStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;

}  // namespace

void KestrixComponent::ShowFloatBarMenu() {
  RECT bar = {};
  GetWindowRect(floatBarWindow, &bar);
  if (!menu) return;

  char text[kMenuTextSize];
  if (!GetLocalizedString(installDir, "FloatBarMenu1", text, sizeof text)) strcpy(text, kBuiltInMenuText);

  HMENU popup = GetSubMenu(menu, 0);
  MENUITEMINFOA item = {};
  item.cbSize = sizeof item;
  item.fMask = MIIM_STRING;
  item.fType = MFT_STRING;
  item.dwTypeData = text;
  item.cch = UINT(strlen(text));
  // TRUE addresses the entry by position, so 0 is the first one whatever its command id.
  SetMenuItemInfoA(popup, 0, TRUE, &item);

  // The menu's right edge lines up with the bar's. A choice arrives as WM_COMMAND in FloatBarProc,
  // which then calls ConfirmDisableFloatBar.
  TrackPopupMenuEx(popup, TPM_RIGHTALIGN, bar.right, bar.bottom, floatBarWindow, nullptr);
}

void KestrixComponent::ConfirmDisableFloatBar() {
  char settingsPath[kPathSize];
  bool pathFits = FormatPath(settingsPath, "%sUserConfig.ini", installDir);
  char question[kForbidTextSize];
  // Unlike the menu entry, the question has no built-in text: if it or the caption is missing,
  // nothing is asked or changed.
  if (!GetLocalizedString(installDir, "FloatBarForbidText", question, sizeof question)) return;
  char caption[kForbidCaptionSize];
  if (!GetLocalizedString(installDir, "FloatBarForbidCaption", caption, sizeof caption)) return;

  // Only Yes confirms: 0 means the question was never shown.
  if (MessageBoxA(floatBarWindow, question, caption, kConfirmStyle) != IDYES) return;
  // ArmFloatBar returns at once from now on, even if the path did not fit and the choice is not
  // saved.
  showEnabled = 0;
  if (pathFits) WritePrivateProfileStringA("PluginIEFloatBar", "Show", "0", settingsPath);
}
