// Reader of the site rules file ("SpecialSite.ini"). Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "siterules/SiteRuleList.h"

// Appends every section of the file at path to the list, as set. False when
// the file cannot be opened or reading it fails. Lines of more than 1023
// characters are handled in pieces, each as a line of its own.
bool LoadSiteRulesFile(const char* path, uint32_t set);

// value begins with its opening double quote, which is skipped unseen; the rest
// is cut at every double quote, and each piece of two or more characters is
// appended to list. An empty value adds nothing.
void ParseMatchList(const char* value, MatchList* list);

// Copies from source up to delimiter, the end, or limit characters; always
// terminates destination (limit + 1 bytes). Returns where copying stopped.
const char* CopyUntil(char* destination, const char* source, char delimiter, size_t limit);
