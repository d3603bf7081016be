// Tells the background which keys the user holds as a click begins, so that
// a download the click starts can be left to the browser (the bypass key).
"use strict";

(() => {
  const { kOps, post, listen } = kestrix;

  function report(event) {
    post({ op: kOps.clickKeys, alt: event.altKey, ctrl: event.ctrlKey, shift: event.shiftKey, meta: event.metaKey });
  }

  listen(document, "mousedown", report);
  listen(document, "click", report);
})();
