// The sample pages tell the test server where their marked elements are on
// the screen, and what is typed into their field.
"use strict";
(() => {
  function Spots() {
    const spots = {};
    for (const element of document.querySelectorAll("[data-spot]")) {
      const rect = element.getClientRects()[0] || element.getBoundingClientRect();
      spots[element.dataset.spot] = {
        x: Math.round(window.mozInnerScreenX + rect.left),
        y: Math.round(window.mozInnerScreenY + rect.top),
        width: Math.round(rect.width),
        height: Math.round(rect.height),
      };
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
