// Tells the background which keys the user holds as a click begins, so that
// a download the click starts can be left to the browser (the bypass key).
"use strict";

(() => {
  const { firstRun, kOps, post, listen } = kestrix;
  if (!firstRun("clicks")) return;

  function report(event) {
    post({ op: kOps.clickKeys, alt: event.altKey, ctrl: event.ctrlKey, shift: event.shiftKey, meta: event.metaKey });
  }

  listen(document, "mousedown", report);
  listen(document, "click", report);
})();
