#include "tools/soakhost/SoakPlot.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "harness/Pixels.h"

namespace {

constexpr int kPanelWidth = 480;
constexpr int kPanelHeight = 300;
constexpr int kColumns = 2;
constexpr int kLeft = 70, kRight = 16, kTop = 28, kBottom = 34;  // margins inside a panel
constexpr COLORREF kInk = RGB(40, 40, 40);
constexpr COLORREF kSampleColour = RGB(30, 90, 200);
constexpr COLORREF kLimitColour = RGB(210, 40, 40);

std::string Number(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.0f", value);
  return text;
}

void Text(HDC dc, int x, int y, const std::string& text, UINT align) {
  SetTextAlign(dc, align);
  TextOutA(dc, x, y, text.c_str(), int(text.size()));
}

void DrawPanel(HDC dc, int originX, int originY, const std::vector<uint64_t>& steps,
               const PlotSeries& series) {
  double low = series.limit, high = series.limit;
  for (double value : series.values) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  double span = high - low;
  low -= span * 0.1 + 1;
  high += span * 0.1 + 1;
  double lastStep = steps.empty() || steps.back() == 0 ? 1.0 : double(steps.back());
  int plotLeft = originX + kLeft, plotRight = originX + kPanelWidth - kRight;
  int plotTop = originY + kTop, plotBottom = originY + kPanelHeight - kBottom;
  auto xOf = [&](double step) { return plotLeft + int((plotRight - plotLeft) * step / lastStep); };
  auto yOf = [&](double value) {
    return plotBottom - int((plotBottom - plotTop) * (value - low) / (high - low));
  };

  HPEN frame = CreatePen(PS_SOLID, 1, kInk);
  HGDIOBJ previous = SelectObject(dc, frame);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, plotLeft, plotTop, plotRight + 1, plotBottom + 1);
  SetTextColor(dc, kInk);
  Text(dc, originX + kLeft, originY + 6, series.title, TA_LEFT | TA_TOP);
  Text(dc, plotLeft - 4, plotTop, Number(high), TA_RIGHT | TA_TOP);
  Text(dc, plotLeft - 4, plotBottom - 14, Number(low), TA_RIGHT | TA_TOP);
  Text(dc, plotLeft, plotBottom + 4, "0", TA_LEFT | TA_TOP);
  Text(dc, plotRight, plotBottom + 4, Number(lastStep) + " steps", TA_RIGHT | TA_TOP);

  HPEN limitPen = CreatePen(PS_DOT, 1, kLimitColour);
  SelectObject(dc, limitPen);
  MoveToEx(dc, plotLeft, yOf(series.limit), nullptr);
  LineTo(dc, plotRight, yOf(series.limit));
  SetTextColor(dc, kLimitColour);
  Text(dc, plotRight - 2, yOf(series.limit) - 15, "limit " + Number(series.limit), TA_RIGHT | TA_TOP);

  HPEN samplePen = CreatePen(PS_SOLID, 2, kSampleColour);
  SelectObject(dc, samplePen);
  for (size_t i = 0; i < series.values.size() && i < steps.size(); ++i) {
    int x = xOf(double(steps[i])), y = yOf(series.values[i]);
    if (i == 0)
      MoveToEx(dc, x, y, nullptr);
    else
      LineTo(dc, x, y);
  }
  SelectObject(dc, previous);
  DeleteObject(samplePen);
  DeleteObject(limitPen);
  DeleteObject(frame);
}

}  // namespace

bool WritePlot(const std::string& path, const std::vector<uint64_t>& steps,
               const std::vector<PlotSeries>& series) {
  int rows = int((series.size() + kColumns - 1) / kColumns);
  int width = kPanelWidth * kColumns, height = kPanelHeight * rows;
  void* bits = nullptr;
  HBITMAP canvas = CreateDrawingSection(nullptr, width, height, &bits);
  if (!canvas) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, canvas);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < series.size(); ++i)
    DrawPanel(dc, int(i % kColumns) * kPanelWidth, int(i / kColumns) * kPanelHeight, steps, series[i]);
  Picture picture = PictureOfSection(bits, width, height);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(canvas);
  return WritePng(path, picture);
}
