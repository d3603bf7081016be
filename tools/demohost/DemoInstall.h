// The demo's sample download manager install: registry value, executable,
// settings, language pack with generated bitmaps, and site rules.
#pragma once

#include <string>

struct DemoInstall {
  std::string root;  // with a trailing backslash
  int delayMs = 300;
  // Bars of one solid colour each (harness/LanguagePack.h), whose
  // pixels on a screenshot tell the bar's state; else the drawn ones.
  bool solidBars = false;
};

// Lays the install out under root (made afresh) and points the registry at
// it. Prints what it wrote. False on the first file that cannot be written.
bool LayOutDemoInstall(const DemoInstall& install);
