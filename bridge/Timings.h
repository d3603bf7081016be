// A benchmark's view of the bridge: when KESTRIX_BRIDGE_TIMINGS names a file
// at start, each frame's steps (read, taken by the serving thread, the
// component's call, answer written) and the bar's own (the delay's expiry,
// shown, first paint) are written to it, one JSON object a line, in
// wall-clock milliseconds since 1970 (the clock the browser's
// performance.timeOrigin + now() keeps). Off, each step costs one test of a flag.
#pragma once

#include <cstdint>
#include <string>

#include "base/WallClock.h"

// Reads the variable and, when it names a file that opens, watches the bar's
// window messages on the calling thread (the serving one). False when off.
bool StartTimings();
// Writes what is kept and closes the file.
void StopTimings();
bool TimingsOn();

// The steps of one frame, on the serving thread, in this order.
void NoteFrameTaken(double readAt);
void NoteRequestTiming(uint64_t id, const std::string& senderTimes);
void NoteCall(bool done);
void NoteFrameAnswered();
