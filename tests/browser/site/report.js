// The sample pages tell the test server where their marked elements are on
// the screen, and what is typed into their field.
"use strict";
(() => {
  // Where this document's viewport is on the screen. Firefox tells; in
  // Chromium the top page's viewport fills its window below the toolbars
  // (nothing beside or under it), and a frame adds where it stands in its
  // parent (our frames are of the same origin).
  function ViewportOnScreen() {
    if (typeof window.mozInnerScreenX === "number") return { x: window.mozInnerScreenX, y: window.mozInnerScreenY };
    let x = 0;
    let y = 0;
    for (let view = window; view !== view.top; view = view.parent) {
      const frame = view.frameElement;
      const rect = frame.getBoundingClientRect();
      x += rect.left + frame.clientLeft;
      y += rect.top + frame.clientTop;
    }
    const top = window.top;
    return { x: top.screenX + (top.outerWidth - top.innerWidth) / 2 + x, y: top.screenY + top.outerHeight - top.innerHeight + y };
  }

  function AddSpots(spots, within, left, top) {
    for (const element of within.querySelectorAll("[data-spot]")) {
      const rect = element.getClientRects()[0] || element.getBoundingClientRect();
      spots[element.dataset.spot] = {
        x: Math.round(left + rect.left),
        y: Math.round(top + rect.top),
        width: Math.round(rect.width),
        height: Math.round(rect.height),
      };
    }
  }

  // This document's marked elements, and those of its about:blank and srcdoc
  // frames, which run no script of their own.
  function Spots() {
    const spots = {};
    const viewport = ViewportOnScreen();
    AddSpots(spots, document, viewport.x, viewport.y);
    for (const frame of document.querySelectorAll("iframe")) {
      const inner = frame.contentDocument;
      if (!inner || !inner.URL.startsWith("about:")) continue;
      const rect = frame.getBoundingClientRect();
      AddSpots(spots, inner, viewport.x + rect.left + frame.clientLeft, viewport.y + rect.top + frame.clientTop);
    }
    return spots;
  }
  let serial = 0;
  function Report(extra) {
    const body = Object.assign({ path: location.pathname, serial: ++serial, scrollY: window.scrollY, spots: Spots() }, extra);
    fetch("/report", { method: "POST", body: JSON.stringify(body) }).catch(() => {});
  }
  addEventListener("load", () => Report());
  addEventListener("scroll", () => Report());
  addEventListener("resize", () => Report());
  for (const field of document.querySelectorAll("input")) field.addEventListener("input", () => Report({ field: field.value }));
})();
