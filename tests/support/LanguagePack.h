// A language pack in an InstallTree: Profiles\UserConfig.ini naming the
// current language, and Languages\<folder>\Language.ini with its files.
#pragma once

#include <string>

#include "tests/support/InstallTree.h"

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

// The standard pack's texts, as Language.ini lines.
constexpr char kStandardMenuText[] = "Stop offering the button";
constexpr char kStandardForbidText[] = "Switch the floating button off?";
constexpr char kStandardForbidCaption[] = "Kestrix button";
std::string StandardTextLines();

// The pack "English" at index 0: three solid bitmaps (bar1 of width by
// height, bar2 larger, bar3 of the same size) and the given text lines.
void WriteStandardLanguagePack(const InstallTree& tree, int width, int height,
                               const std::string& textLines = StandardTextLines());
