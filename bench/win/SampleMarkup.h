// The markup the Windows benchmarks time: an element of a given kind and
// size, its head and tail around filler paragraphs, on one page.
#pragma once

#include <cstring>
#include <string>

const char kPage[] = "http://www.site.example/downloads/index.html?category=tools&page=2";
const char kAdmittedHead[] =
    "<a class=\"link\" href=\"http://files.example/Pub/Tools/Package-4.2.zip?From=List\" title=\"Get it\">"
    "Get <b>it</b> ";
const char kTurnedDownHead[] =
    "<a class=\"link\" href=\"http://mirror.other.example/pub/tools/package-4.2.zip?from=list\" "
    "title=\"Get\">"
    "Get <b>it</b> ";
const char kAnchorTail[] = "</a>";
// An early ".mp3" and the ".swf" that wins at the very end.
const char kMediaHead[] = "<object width=\"320\" data=\"intro.mp3\">";
const char kMediaTail[] = "<embed src=\"/clips/movie.swf?autoplay=1\"></object>";
const char kPlainHead[] = "<div class=\"box\">";
const char kPlainTail[] = "</div>";
const char kFiller[] =
    "<p class=\"t\">Some text. More text, <b>bold</b> and a pointer to www.example.com/page.html "
    "with <span style=\"color: red\">colour</span>, see <i>the notes.asp list</i> at 10.30 a.m.</p>\n";

enum MarkupKind { kAdmitted, kTurnedDown, kMedia, kPlain };
const char* const kKindNames[] = {"anchor, admitted", "anchor, turned down", "media", "plain"};

inline std::string MakeMarkup(MarkupKind kind, size_t size) {
  const char* head = kPlainHead;
  const char* tail = kPlainTail;
  if (kind == kAdmitted) head = kAdmittedHead, tail = kAnchorTail;
  if (kind == kTurnedDown) head = kTurnedDownHead, tail = kAnchorTail;
  if (kind == kMedia) head = kMediaHead, tail = kMediaTail;
  std::string markup = head;
  size_t tailLength = strlen(tail);
  while (markup.size() + tailLength < size) markup += kFiller;
  markup.resize(size - tailLength);
  return markup + tail;
}
