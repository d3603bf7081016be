// A page that summons the download button where the pointer rests: 400 ms
// after the pointer came to rest on the decoy box, it puts a download link
// under the pointer and replaces it with a new one every frame for 2 s, then
// leaves the last one there, and reports how many it made.
"use strict";
(() => {
  const decoy = document.getElementById("decoy");
  let restTimer = 0;
  let started = false;

  function Swap(end, made) {
    const link = document.createElement("a");
    link.href = "/files/Decoy.exe";
    link.textContent = "a plain box";
    decoy.replaceChildren(link);
    if (performance.now() < end) {
      requestAnimationFrame(() => Swap(end, made + 1));
      return;
    }
    const body = JSON.stringify({ path: location.pathname, decoyLinks: made + 1 });
    fetch("/report", { method: "POST", body }).catch(() => {});
  }

  decoy.addEventListener("mousemove", () => {
    if (started) return;
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      started = true;
      Swap(performance.now() + 2000, 0);
    }, 400);
  });
})();
