// What a step changed on the machine: registry trees and folder trees read
// into one map each, compared before and after. Registry entries are keys
// and their values (type and data); folder entries are folders (existence
// only: a folder's time moves with its children) and files (size and time
// of the last write).
#pragma once

#include <windows.h>

#include <map>
#include <string>

// Entry (a key, a value, a folder, a file) → what it holds; UTF-8 text.
using Snapshot = std::map<std::string, std::string>;

// Adds root\path and everything under it; nothing when the key is missing.
void AddRegistryTree(HKEY root, const char* rootName, const std::wstring& path, Snapshot* snapshot);
// Adds folder (a path with a trailing backslash) and everything under it.
void AddFolderTree(const std::wstring& folder, Snapshot* snapshot);

// One line per entry that was added, removed or changed; empty when none.
std::string Differences(const Snapshot& before, const Snapshot& after);
