// Finds the video or audio element under the pointer, under whatever its
// player lays over it (same frame, open shadow roots too), and describes it
// for the media offer: its source, whether it plays a stream, its title.
"use strict";

(() => {
  const { isHtml, listen, parentOf } = kestrix;

  const kPlayers = new Set(["video", "audio"]);
  const kSources = new Set(["source"]);
  // The longest texts sent: the background refuses longer ones.
  const kTitleLimit = 1000;
  const kSourceLimit = 64 * 1024;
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

  // What covers a player belongs to it: the nearest box holding both is at
  // most this many levels above the player and this many times its area
  // (a player's frame with its controls, not the page around it).
  const kPlayerLevels = 6;
  const kPlayerGrowth = 2;
  // Elements above the target that are looked at, at most.
  const kTargetLevels = 64;
  // Players on one page that are looked at, at most.
  const kPlayerLimit = 64;

  function composedAncestors(target) {
    const ancestors = new Set();
    for (let node = target; node && ancestors.size < kTargetLevels; node = parentOf(node)) ancestors.add(node);
    return ancestors;
  }

  function area(rect) {
    return rect.width * rect.height;
  }

  // Whether the element on top at the pointer, inside the player's box, is
  // part of that player (its overlay, its controls): ancestors are its own.
  function covers(player, rect, ancestors) {
    let node = parentOf(player);
    for (let level = 0; node && level < kPlayerLevels; ++level, node = parentOf(node)) {
      if (ancestors.has(node)) return area(node.getBoundingClientRect()) <= kPlayerGrowth * area(rect);
    }
    return false;
  }

  function inBox(rect, x, y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
  }

  // The video or audio element that target (on top at the event's point)
  // covers as part of its player, or null. Looks at the players of the
  // target's own tree (the document, or the shadow root it is in); hit
  // tests nothing.
  function playerAt(event, target) {
    const root = target.getRootNode();
    const lists = root === document ? [videos, audios] : [root.querySelectorAll("video, audio")];
    if (!lists.some((list) => list.length)) return null;
    const x = event.clientX;
    const y = event.clientY;
    let ancestors = null;
    let looked = 0;
    for (const list of lists) {
      for (const player of list) {
        if (++looked > kPlayerLimit) return null;
        const rect = player.getBoundingClientRect();
        if (!inBox(rect, x, y)) continue;
        ancestors ??= composedAncestors(target);
        if (covers(player, rect, ancestors)) return player;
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
      src: src.length > kSourceLimit ? "" : src,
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
