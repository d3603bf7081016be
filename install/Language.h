// The download manager's current language pack: its folder, texts and bitmaps.
// Every call reads Profiles\UserConfig.ini and the pack's Language.ini afresh.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr size_t kLanguageFolderSize = 49;   // folder names are cut to 48 characters
constexpr size_t kBitmapFileNameSize = 259;  // file names are cut to 258 characters

// The current pack's folder (installDir + "Languages\<folder>\") and its
// Language.ini, into whichever of the two kPathSize outputs are given. False
// when no pack is named (or its paths do not fit); then nothing is written.
bool GetLanguagePaths(const char* installDir, char* languageDirectory, char* languageIniPath);

// The "BrowserExtension" value of key into buffer (size bytes, cut to size - 1).
// True only for a value of at least one character. With no pack named the
// buffer is untouched; with a pack but no value it holds an empty text.
bool GetLocalizedString(const char* installDir, const char* key, char* buffer, size_t size);

// Loads the bitmap file that key names, relative to the pack's folder, as a DIB
// section of the file's own size. None when anything is missing. The caller
// owns and deletes the bitmap.
HBITMAP LoadLocalizedBitmap(const char* installDir, const char* key);
