// The names of the messages between the content scripts and the background.
// ext/content/base.js holds the same names for the content scripts, which
// cannot import (tests/ext checks that both agree).
export const kOps = Object.freeze({
  // Content script to background. check: {page, markup, x, y, fresh}, the
  // pointer's screen point and whether it was the document's first event;
  // hide: {x, y} when the pointer came to rest off the element offered.
  check: "check",
  hide: "hide",
  // A video or audio element under the pointer, for the media offer.
  media: "media",
  clickKeys: "clickKeys",
  // Extension page to background.
  decisionLog: "decisionLog",
  // Background to content script.
  collectLinks: "collectLinks",
  contextLink: "contextLink",
  pageAddress: "pageAddress",
  // The browser lost the focus: the frame the pointer is on hides.
  focusLost: "focusLost",
  // Background to content script, over the frame's port: a benchmark is timing.
  timing: "timing",
});

// The extension's own pages (popup, options, link picker) to the background.
export const kPageOps = Object.freeze({
  pageState: "pageState",
  pickerLinks: "pickerLinks",
  pickerHandOver: "pickerHandOver",
});

// The name of each frame's long-lived port to the background.
export const kFramePort = "frame";
