// KestrixBridge.exe serving: standard input is read on a thread of its own,
// frame by frame; each frame is handed to the calling thread, which owns the
// component, runs the message loop (the bar's window and timers, its click)
// and writes every answer, in order, on standard output.
#pragma once

#include "bridge/Session.h"

enum ServeResult {
  kServedToEnd = 0,     // the input ended
  kOutputClosed = 3,    // an answer could not be written: nobody reads them
  kServeNotStarted = 4  // no window or no thread for the reader
};

// Serves until the input ends; target lives on the calling thread, which must
// have COM initialised. Returns when no window procedure is running.
ServeResult Serve(BridgeTarget& target);
