// Loading the site rules from the download manager's install directory.
#pragma once

#include <cstdint>

// Reads the install directory from the registry again into path (kPathSize
// bytes) and appends "Program\SpecialSite.ini". False, with path empty, when
// there is no install directory or the result would not fit.
bool ReadSiteRulesPath(char* path);

// Appends the sections of the site rules file as set. False when the path
// cannot be formed or the file cannot be opened.
bool LoadSiteRules(uint32_t set);
