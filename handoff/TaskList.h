// The field-separated text in which links travel to the download manager:
// referring page, count, then URL and comment pairs; every field is closed by
// "#@$@#". Platform-free.
#pragma once

#include <cstddef>

constexpr char kFieldSeparator[] = "#@$@#";
constexpr size_t kFieldSeparatorLength = 5;
constexpr size_t kPendingTaskListSize = 4096;

// Field limits of the hand-off, in bytes without the terminator.
constexpr size_t kReferringPageLimit = 1023;
constexpr size_t kCountLimit = 19;
constexpr size_t kUrlLimit = 1023;
constexpr size_t kCommentLimit = 1023;

// Reads the field at *cursor into output (room for limit + 1 bytes). True:
// output holds the field, terminated, and *cursor stands behind its
// separator. False when no separator follows, or when the field is longer
// than limit; then neither *cursor nor output changes.
bool ReadField(const char** cursor, char* output, size_t limit);

// Writes the one-link list page, "1", link, comment into pendingTaskList
// (kPendingTaskListSize bytes). False, with the buffer unchanged, when the
// whole list would not fit with its terminator.
bool WritePendingTaskList(char* pendingTaskList, const char* pageUrl, const char* linkUrl,
                          const char* comment);

// The count field as atoi reads it, clamped instead of overflowing.
int ReadCount(const char* text);
