// The sample media page's players: a small DASH player and a small HLS
// player that feed WebM segments to a video through Media Source Extensions
// from a blob: URL; a player in an open shadow root with its own overlay;
// and how far each clip has played, reported to the test server.
"use strict";
(() => {
  const kType = 'video/webm; codecs="vp8"';

  function once(target, name) {
    return new Promise((resolve) => target.addEventListener(name, resolve, { once: true }));
  }

  async function text(url) {
    return (await fetch(url)).text();
  }

  // Appends each file in order, then ends the stream and plays.
  async function playSegments(video, urls) {
    const source = new MediaSource();
    video.src = URL.createObjectURL(source);
    await once(source, "sourceopen");
    const buffer = source.addSourceBuffer(kType);
    for (const url of urls) {
      const data = await (await fetch(url)).arrayBuffer();
      buffer.appendBuffer(data);
      await once(buffer, "updateend");
    }
    source.endOfStream();
    video.loop = true;
    await video.play();
  }

  async function playDash(video, manifestUrl) {
    const base = new URL(manifestUrl, location.href);
    const xml = new DOMParser().parseFromString(await text(base.href), "application/xml");
    const representation = xml.querySelector("Representation");
    const template = xml.querySelector("SegmentTemplate");
    const fill = (pattern, number) =>
      new URL(pattern.replace("$RepresentationID$", representation.getAttribute("id")).replace("$Number$", number), base).href;
    let count = 0;
    for (const s of template.querySelectorAll("S")) count += 1 + Number(s.getAttribute("r") || 0);
    const first = Number(template.getAttribute("startNumber") || 1);
    const urls = [fill(template.getAttribute("initialization"), 0)];
    for (let i = 0; i < count; ++i) urls.push(fill(template.getAttribute("media"), first + i));
    await playSegments(video, urls);
  }

  async function playHls(video, masterUrl) {
    const master = new URL(masterUrl, location.href);
    const variant = (await text(master.href)).split("\n").map((line) => line.trim()).find((line) => line && !line.startsWith("#"));
    const playlist = new URL(variant, master);
    const urls = [];
    for (const line of (await text(playlist.href)).split("\n").map((l) => l.trim())) {
      const map = /^#EXT-X-MAP:URI="([^"]+)"/.exec(line);
      if (map) urls.push(new URL(map[1], playlist).href);
      else if (line && !line.startsWith("#")) urls.push(new URL(line, playlist).href);
    }
    await playSegments(video, urls);
  }

  class Player extends HTMLElement {
    constructor() {
      super();
      const root = this.attachShadow({ mode: "open" });
      root.innerHTML = '<style>:host { display: block; position: relative; width: 240px; height: 135px; }' +
        "video { width: 100%; height: 100%; background: #303848; display: block; }" +
        ".controls { position: absolute; left: 0; right: 0; bottom: 0; height: 48px; background: transparent; }</style>" +
        '<video src="/media/shadowed.webm" muted autoplay loop></video><div class="controls"></div>';
      shadowVideo = root.querySelector("video");
    }
  }
  let shadowVideo = null;
  customElements.define("kx-player", Player);

  for (const video of document.querySelectorAll("video[data-dash]")) playDash(video, video.dataset.dash);
  // The second stream of the frame a few seconds later, as a second player
  // a user starts: what it fetched must not be taken for the first's.
  setTimeout(() => {
    for (const video of document.querySelectorAll("video[data-hls]")) playHls(video, video.dataset.hls);
  }, 3000);

  // The furthest each clip has played, in seconds.
  function played() {
    const clips = {};
    for (const element of document.querySelectorAll("[data-clip]")) clips[element.dataset.clip] = furthest(element);
    if (shadowVideo) clips.shadow = furthest(shadowVideo);
    return clips;
  }

  function furthest(element) {
    let end = 0;
    for (let i = 0; i < element.played.length; ++i) end = Math.max(end, element.played.end(i));
    return Math.round(end * 100) / 100;
  }

  setInterval(() => {
    fetch("/report", { method: "POST", body: JSON.stringify({ path: location.pathname, played: played() }) }).catch(() => {});
  }, 500);
})();
