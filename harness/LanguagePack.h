// A language pack in an InstallTree: Profiles\UserConfig.ini naming the
// current language, and Languages\<folder>\Language.ini with its files.
#pragma once

#include <string>

#include "harness/InstallTree.h"

// Profiles\UserConfig.ini with [LanguageConfig] CurrentLangIndex=index and
// LangValue<index>=folder.
void WriteLanguageConfig(const InstallTree& tree, int index, const std::string& folder);

// Languages\<folder>\Language.ini: "[BrowserExtension]" followed by lines,
// each "Key=Value" and CRLF-terminated by the caller's text.
void WriteLanguageIni(const InstallTree& tree, const std::string& folder, const std::string& lines);

// Solid colours of the standard pack's bitmaps, as 0xRRGGBB.
constexpr unsigned kNormalColour = 0xC81E1E;      // FloatBarBmp1
constexpr unsigned kButtonDownColour = 0x1EB432;  // FloatBarBmp2
constexpr unsigned kMenuDownColour = 0x2846D2;    // FloatBarBmp3
// FloatBarBmp2 is larger than the bar: these fill it right of, below, and
// right of and below the bar's size.
constexpr unsigned kPressedRightColour = 0xE6D214;
constexpr unsigned kPressedBelowColour = 0x14D2E6;
constexpr unsigned kPressedBelowRightColour = 0xA0A0A0;

// The standard pack's texts, as Language.ini lines.
constexpr char kStandardMenuText[] = "Stop offering the button";
constexpr char kStandardForbidText[] = "Switch the floating button off?";
constexpr char kStandardForbidCaption[] = "Kestrix button";
std::string StandardTextLines();

// The pack "English" at index 0: bar1 solid, of width by height; bar2
// larger, kButtonDownColour in its top-left width by height and the three
// other colours beside and below; bar3 solid, of the same size as bar1; and
// the given text lines.
void WriteStandardLanguagePack(const InstallTree& tree, int width, int height,
                               const std::string& textLines = StandardTextLines());
