// The demo's float bar pictures, drawn here: a button with a download arrow
// and the word "Download", and the drop-down strip on its right edge.
#pragma once

#include <string>

enum class BarState { kNormal, kButtonDown, kMenuDown };

constexpr int kBarWidth = 84;
constexpr int kBarHeight = 24;
constexpr int kBarArrowWidth = 9;

// A 24-bit BMP file of the bar in the given state.
std::string DrawBarBitmap(BarState state);
