// The soak's samples as a picture: one panel per count, its samples against
// the step, and the line that no sample may cross.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlotSeries {
  std::string title;
  std::vector<double> values;  // one per step
  double limit;                // the largest value that passes
};

// Draws the panels (two by two) with GDI and writes them as a PNG file.
bool WritePlot(const std::string& path, const std::vector<uint64_t>& steps,
               const std::vector<PlotSeries>& series);
