// Finds the video or audio element under the pointer, under whatever a
// player lays over it (same frame, open shadow roots too), and describes it
// for the media offer: its source, whether it plays a stream, its title.
"use strict";

(() => {
  const { isHtml, listen } = kestrix;

  const kPlayers = new Set(["video", "audio"]);
  const kSources = new Set(["source"]);
  // How many shadow roots one look under the pointer opens, at most.
  const kShadowRootLimit = 8;
  const kTitleLimit = 1000;
  // Live lists: their length costs nothing.
  const videos = document.getElementsByTagName("video");
  const audios = document.getElementsByTagName("audio");
  // How many streamed elements are counted, at most.
  const kStreamedCountLimit = 16;
  // When each element last took a source (ms since the epoch): a stream's
  // manifest is fetched about then.
  const attachTimes = new WeakMap();

  function onLoadStart(event) {
    const target = event.target;
    if (isHtml(target, kPlayers)) attachTimes.set(target, performance.timeOrigin + performance.now());
  }

  function isStreamed(player) {
    const src = player.currentSrc || player.src;
    return src ? src.startsWith("blob:") : player.srcObject !== null && player.srcObject !== undefined;
  }

  // The frame's video and audio elements that play streams (its own
  // document's: those in shadow trees are not counted).
  function streamedCount() {
    let count = 0;
    for (const list of [videos, audios]) {
      for (const player of list) {
        if (isStreamed(player) && ++count >= kStreamedCountLimit) return count;
      }
    }
    return count;
  }

  function inShadowTree(node) {
    return node.getRootNode() !== document;
  }

  // The topmost video or audio element at the event's point, or null.
  function playerAt(event, target) {
    if (!videos.length && !audios.length && !inShadowTree(target)) return null;
    const roots = [document];
    const opened = new Set();
    for (let i = 0; i < roots.length; ++i) {
      const hits = roots[i].elementsFromPoint(event.clientX, event.clientY);
      for (const element of hits) {
        if (isHtml(element, kPlayers)) return element;
        const root = element.shadowRoot;
        if (root && !opened.has(root) && opened.size < kShadowRootLimit) {
          opened.add(root);
          roots.push(root);
        }
      }
    }
    return null;
  }

  function ownTitle(player) {
    const title = player.getAttribute("title") || player.getAttribute("aria-label");
    if (title) return title;
    try {
      const metadata = navigator.mediaSession && navigator.mediaSession.metadata;
      if (metadata && typeof metadata.title === "string") return metadata.title;
    } catch {
      // No media session here.
    }
    return "";
  }

  function sourceOf(player) {
    if (player.currentSrc) return player.currentSrc;
    if (player.src) return player.src;
    for (const source of player.children)
      if (isHtml(source, kSources) && source.src) return source.src;
    return "";
  }

  // What the background needs to choose the offer.
  function describePlayer(player) {
    const src = sourceOf(player);
    return {
      src: src.length > 64 * 1024 ? "" : src,
      streamed: isStreamed(player),
      attachedAt: attachTimes.get(player) ?? 0,
      streamedCount: streamedCount(),
      title: ownTitle(player).slice(0, kTitleLimit),
      pageTitle: document.title.slice(0, kTitleLimit),
      fullscreen: Boolean(document.fullscreenElement),
    };
  }

  // Media events do not bubble, but come down through the document.
  listen(document, "loadstart", onLoadStart);

  kestrix.kPlayers = kPlayers;
  kestrix.playerAt = playerAt;
  kestrix.describePlayer = describePlayer;
})();
