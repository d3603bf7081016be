// Loading the site rules from the download manager's install directory.
#pragma once

#include <cstdint>

// Reads the install directory from the registry again and appends the
// sections of its "Program\SpecialSite.ini" as set.
bool LoadSiteRules(uint32_t set);
