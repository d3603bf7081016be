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

// Why a text cannot be a field that ReadField gives back unchanged.
enum class FieldFault {
  kNone,
  kOverLimit,         // longer than the field's limit
  kHoldsNul,          // the list is terminated text
  kHoldsSeparator,    // the reader would end the field there
  kEndsLikeSeparator  // ends so that the closing separator starts inside it ("...#@$@")
};

// The first fault of length bytes of text as a field of at most limit bytes;
// kNone when it reads back as it is.
FieldFault CheckTaskListField(const char* text, size_t length, size_t limit);

// Which field of a pending task list cannot be written, and why.
enum class PendingField { kPage, kLink, kComment };
struct PendingListFault {
  PendingField field;
  FieldFault fault;
};

// Writes the one-link list page, "1", link, comment into pendingTaskList
// (kPendingTaskListSize bytes; fields within their limits always fit), each
// field as the reader reads it back within its limit. False, with the buffer
// unchanged and *fault (when given) saying why, when a field would not read
// back so.
bool WritePendingTaskList(char* pendingTaskList, const char* pageUrl, const char* linkUrl, const char* comment,
                          PendingListFault* fault = nullptr);

// The count field as atoi reads it, clamped instead of overflowing.
int ReadCount(const char* text);
