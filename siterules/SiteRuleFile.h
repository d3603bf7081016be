// Reader of the site rules file ("SpecialSite.ini"). Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "siterules/SiteRuleList.h"

// Appends every section of the file at path to the list, as set. False when
// the file cannot be opened.
bool LoadSiteRulesFile(const char* path, uint32_t set);

void ParseMatchList(const char* value, MatchList* list);

// Copies from source up to delimiter, the end, or limit characters; always
// terminates destination (limit + 1 bytes). Returns where copying stopped.
const char* CopyUntil(char* destination, const char* source, char delimiter, size_t limit);
