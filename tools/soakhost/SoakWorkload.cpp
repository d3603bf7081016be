#include "tools/soakhost/SoakWorkload.h"

#include <cstdio>

namespace {

const char kFiller[] =
    "<p class=\"t\">Some text. More text, <b>bold</b> and a pointer to www.example.com/page.html "
    "with <span style=\"color: red\">colour</span>, see <i>the notes.asp list</i> at 10.30 a.m.</p>\n";

struct Frame {
  const char* head;
  const char* tail;
};

Frame FrameOf(MarkupKind kind) {
  switch (kind) {
    case kAdmittedAnchor:
      return {"<a class=\"link\" href=\"http://files.example/pub/setup-4.2.zip\">Setup <b>4.2</b> ", "</a>"};
    case kRefusedAnchor:
      return {"<a class=\"link\" href=\"http://files.example/ads/banner.html\">Buy <b>now</b> ", "</a>"};
    case kMediaElement:
      return {"<object width=\"320\"><embed src=\"clips/intro.swf\" height=\"240\"> ", "</object>"};
    default:
      return {"<div class=\"box\">", "</div>"};
  }
}

}  // namespace

std::string SoakRulesFile() {
  std::string rules;
  char section[256];
  for (int i = 0; i + 1 < kRuleSections; ++i) {
    snprintf(section, sizeof section,
             "[Site%03d]\r\nPageIncludeOne=\"www.host%03d.example\",\"host%03d.example/\"\r\n"
             "LinkIncludeOne=\"files%03d.example\"\r\nLinkExcludeOne=\"/ads/\"\r\nShowPosition=\"%d,%d\"\r\n",
             i, i, i, i, i % 20, i % 7);
    rules += section;
  }
  snprintf(section, sizeof section,
           "[Files]\r\nPageIncludeOne=\"site.example\"\r\nLinkIncludeOne=\"files.example\"\r\n"
           "LinkExcludeOne=\"/ads/\"\r\nShowPosition=\"%d,%d\"\r\n",
           kAdmittedOffsetX, kAdmittedOffsetY);
  rules += section;
  return rules;
}

std::string SoakMarkup(MarkupKind kind, size_t size) {
  Frame frame = FrameOf(kind);
  std::string markup = frame.head;
  std::string tail = frame.tail;
  while (markup.size() + tail.size() < size) markup += kFiller;
  // Cut to size, keeping the end; the cut leaves text, never a media name.
  markup.resize(size > tail.size() ? size - tail.size() : 0, ' ');
  markup += tail;
  markup.resize(size);
  return markup;
}
