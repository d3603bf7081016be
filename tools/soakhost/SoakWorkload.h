// What the soak feeds the component: a site rules file of many sections, and
// element markup of four kinds in sizes from 100 B to 256 KiB.
#pragma once

#include <cstddef>
#include <string>

constexpr char kSoakPage[] = "http://www.site.example/downloads/list.html";
constexpr int kRuleSections = 200;
// The last section admits links to files.example on the page's site, except
// those under /ads/, at these offsets; no earlier section matches the page.
constexpr int kAdmittedOffsetX = 12;
constexpr int kAdmittedOffsetY = -3;
constexpr int kMediaOffset = 5;
constexpr char kAdmittedLink[] = "http://files.example/pub/setup-4.2.zip";
constexpr char kMediaLink[] = "http://www.site.example/downloads/clips/intro.swf";

enum MarkupKind { kAdmittedAnchor, kRefusedAnchor, kMediaElement, kPlainElement, kMarkupKinds };
constexpr size_t kMarkupSizes[] = {100, 309, 954, 2947, 9101, 28107, 86797, 262144};
constexpr size_t kMarkupSizeCount = sizeof kMarkupSizes / sizeof kMarkupSizes[0];

// SpecialSite.ini with kRuleSections sections, CRLF lines.
std::string SoakRulesFile();

// Markup of kind, exactly size bytes of ASCII: an element's opening, filler
// text that names no media file and no link, its end.
std::string SoakMarkup(MarkupKind kind, size_t size);
