// The benchmark's heavy page: 10,000 links and a playing video under an
// overlay, all 40 elements deep.
"use strict";
(() => {
  const kDepth = 40;
  const kLinks = 10000;
  let parent = document.body;
  for (let i = 0; i < kDepth; ++i) {
    const div = document.createElement("div");
    parent.appendChild(div);
    parent = div;
  }
  const player = document.createElement("div");
  player.className = "player";
  player.dataset.spot = "player";
  player.innerHTML = '<video src="/media/clip.webm" muted autoplay loop></video><div class="overlay"><span></span></div>';
  parent.appendChild(player);
  const links = document.createElement("p");
  links.dataset.spot = "links";
  const fragment = document.createDocumentFragment();
  for (let i = 0; i < kLinks; ++i) {
    const link = document.createElement("a");
    link.href = "/files/file-" + i + ".zip";
    link.textContent = "file " + i;
    fragment.appendChild(link);
    fragment.appendChild(document.createTextNode(" "));
  }
  links.appendChild(fragment);
  parent.appendChild(links);
  // The benchmark's timing script (tools/browser/media-bench.mjs) hands its
  // times over here.
  addEventListener("message", (event) => {
    if (event.source !== window || typeof event.data?.kxBenchTimes !== "string") return;
    fetch("/report", { method: "POST", body: JSON.stringify({ path: location.pathname, handlerTimes: event.data.kxBenchTimes }) });
  });
})();
