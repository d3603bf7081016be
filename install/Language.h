// The download manager's current language pack: its folder, texts and bitmaps.
#pragma once

#include <windows.h>

#include <cstddef>

bool GetLanguagePaths(const char* installDir, char* languageDirectory, char* languageIniPath);
bool GetLocalizedString(const char* installDir, const char* key, char* buffer, size_t size);
HBITMAP LoadLocalizedBitmap(const char* installDir, const char* key);
