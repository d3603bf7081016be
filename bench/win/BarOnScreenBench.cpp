// The other half of the real-browser hover benchmark (tools/browser/bench.mjs
// starts Firefox and gives the places): moves the pointer onto a link with
// SetCursorPos, which the X server passes to Firefox like a user's move, and
// watches the screen's pixels where the bar must come, so that the time from
// the pointer coming to rest to the bar on the screen is read with the
// multimedia timer's resolution. Prints one line a hover, with the wall-clock
// times (milliseconds since 1970) of the move and of the bar seen, which a
// bridge's timing log and the browser's stamps can be laid beside.
// usage: bar_on_screen_bench.exe LINK-X LINK-Y REST-X REST-Y OFFSET-X OFFSET-Y
//          BAR-WIDTH BAR-HEIGHT RRGGBB HOVERS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "base/WallClock.h"

namespace {

const DWORD kGiveUpMs = 5000;

COLORREF Pixel(HDC screen, int x, int y) { return GetPixel(screen, x, y); }

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return double(count.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Polls until the pixel is (or is not) the colour; milliseconds waited, or -1.
double WaitForPixel(HDC screen, POINT at, COLORREF colour, bool wanted, double start) {
  for (;;) {
    if ((Pixel(screen, at.x, at.y) == colour) == wanted) return Now() - start;
    if (Now() - start > kGiveUpMs) return -1;
    Sleep(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc != 11) {
    printf(
        "usage: bar_on_screen_bench LINK-X LINK-Y REST-X REST-Y OFFSET-X OFFSET-Y BAR-WIDTH BAR-HEIGHT "
        "RRGGBB HOVERS\n");
    return 2;
  }
  int v[8];
  for (int i = 0; i < 8; ++i) v[i] = atoi(argv[1 + i]);
  const POINT link = {v[0], v[1]}, rest = {v[2], v[3]};
  const int offsetX = v[4], offsetY = v[5], width = v[6], height = v[7];
  const unsigned long rgb = strtoul(argv[9], nullptr, 16);
  const COLORREF colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  const int hovers = atoi(argv[10]);
  const POINT centre = {link.x + offsetX + width / 2, link.y + offsetY + height / 2};
  const POINT corner = {link.x + offsetX, link.y + offsetY};
  const POINT outside = {link.x + offsetX - 1, link.y + offsetY - 1};

  timeBeginPeriod(1);
  HDC screen = GetDC(nullptr);
  // A process's first pointer move takes Wine about 10 ms (measured): made
  // here, off the clock, and not by the first hover.
  SetCursorPos(rest.x + 1, rest.y);
  SetCursorPos(rest.x, rest.y);
  int failures = 0;
  for (int i = 0; i < hovers; ++i) {
    SetCursorPos(rest.x, rest.y);
    if (WaitForPixel(screen, centre, colour, false, Now()) < 0) {
      printf("hover %d: the bar does not go on plain text\n", i + 1);
      ++failures;
      break;
    }
    Sleep(400);
    double start = Now();
    double movedAt = WallClockMs();
    SetCursorPos(link.x, link.y);
    double moveMs = Now() - start;
    double ms = WaitForPixel(screen, centre, colour, true, start);
    double seenAt = WallClockMs();
    if (ms < 0) {
      printf("hover %d: no bar\n", i + 1);
      ++failures;
      continue;
    }
    bool placed =
        Pixel(screen, corner.x, corner.y) == colour && Pixel(screen, outside.x, outside.y) != colour;
    printf("hover %d: %.1f ms (moved %.3f, seen %.3f, the move took %.2f ms)%s\n", i + 1, ms, movedAt, seenAt,
           moveMs, placed ? "" : " (not at the expected place)");
    if (!placed) ++failures;
  }
  SetCursorPos(rest.x, rest.y);
  ReleaseDC(nullptr, screen);
  timeEndPeriod(1);
  return failures ? 1 : 0;
}
