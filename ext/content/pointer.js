// Watches the user's pointer and keys and reports to the background: the
// link or media element the pointer comes onto, and the moments the download
// button should go. Takes no instruction from the page: only trusted (user)
// events count.
"use strict";

(() => {
  const {
    post, listen, onDetach, kOps, kXhtml, isHtml, parentOf, eventTarget, kPlayers, playerAt, describePlayer, timingStart,
    stamped,
  } = kestrix;

  const kMarkupLimitBytes = 1024 * 1024;
  // How long the pointer stays on something that qualifies for nothing
  // before the button goes; crossing a few pixels of page between the link
  // and the button (a window over the page) takes less.
  const kHideRestMs = 150;
  // Scroll events come many a second: one hide per burst.
  const kScrollQuietMs = 100;
  const kMediaElements = new Set(["embed", "object", "video", "audio"]);
  const kFrameElements = new Set(["iframe", "frame"]);
  // <param> values that name the movie of an <object>.
  const kUrlParams = new Set(["movie", "src", "url", "filename"]);

  let current = null;  // the element last reported
  let offeredHere = false;  // a check went out from here and no hide since
  let cameFromOutside = true;  // the pointer entered this document since the last report
  let hideTimer = 0;
  let lastHideAt = -Infinity;

  function clearHideTimer() {
    if (!hideTimer) return;
    clearTimeout(hideTimer);
    hideTimer = 0;
  }

  function postHide() {
    clearHideTimer();
    offeredHere = false;
    lastHideAt = performance.now();
    post({ op: kOps.hide });
  }

  // The nearest enclosing <a href> or media element, or null.
  function qualifyingElement(target) {
    for (let node = target; node && node.nodeType === Node.ELEMENT_NODE; node = parentOf(node)) {
      if (node.namespaceURI !== kXhtml) continue;
      const name = node.localName;
      if (name === "a" && node.hasAttribute("href")) return node;
      if (kMediaElements.has(name)) return node;
      if (name === "body") return null;
    }
    return null;
  }

  function resolve(value, node) {
    try {
      return new URL(value, node.baseURI).href;
    } catch {
      return value;
    }
  }

  // Sets one node's URL attributes to the absolute URLs the browser fetches.
  function setAbsolute(original, copy) {
    for (const name of ["href", "src", "data"]) {
      if (!original.hasAttribute(name)) continue;
      if (name === "data" && original.localName !== "object") continue;
      const property = original[name];
      const absolute = typeof property === "string" && property ? property : resolve(original.getAttribute(name), original);
      copy.setAttribute(name, absolute);
    }
    if (original.localName === "param" && original.hasAttribute("value")) {
      const paramName = (original.getAttribute("name") || "").toLowerCase();
      if (kUrlParams.has(paramName)) copy.setAttribute("value", resolve(original.getAttribute("value"), original));
    }
  }

  // The element's markup with absolute URLs, or null when it is too large.
  function markupOf(element) {
    const copy = element.cloneNode(true);
    const selector = "[href], [src], object[data], param[value]";
    const originals = [element, ...element.querySelectorAll(selector)];
    const copies = [copy, ...copy.querySelectorAll(selector)];
    if (originals.length !== copies.length) return null;
    originals.forEach((original, i) => setAbsolute(original, copies[i]));
    const markup = copy.outerHTML;
    // UTF-8 takes at least a byte for each UTF-16 unit, and at most three.
    if (markup.length > kMarkupLimitBytes) return null;
    if (markup.length * 3 > kMarkupLimitBytes && new TextEncoder().encode(markup).length > kMarkupLimitBytes)
      return null;
    return markup;
  }

  // The pointer went off this document: onto the button, perhaps, which must
  // stay reachable.
  function leftDocument() {
    clearHideTimer();
    cameFromOutside = true;
  }

  function onMouseOver(event) {
    const startedAt = timingStart();
    const target = eventTarget(event);
    if (isHtml(target, kFrameElements)) {
      // The frame's own script takes over from here.
      leftDocument();
      return;
    }
    const element = qualifyingElement(target);
    // A video or audio element, or what a player lays over one.
    const player = element ? (isHtml(element, kPlayers) ? element : null) : playerAt(event, target);
    const entered = player ?? element;
    if (entered && entered === current) return;
    current = entered;
    if (player) {
      clearHideTimer();
      offeredHere = true;
      cameFromOutside = false;
      // Only an element the pointer is on itself goes to the element check.
      const direct = player === element;
      const markup = direct ? markupOf(player) ?? "" : "";
      post({ op: kOps.media, page: document.URL, markup, direct, ...describePlayer(player) });
      return;
    }
    const markup = element ? markupOf(element) : null;
    if (markup !== null) {
      clearHideTimer();
      offeredHere = true;
      cameFromOutside = false;
      post(stamped({ op: kOps.check, page: document.URL, markup }, event, startedAt));
      return;
    }
    // The button may stand for a link of this frame, or of another frame or
    // page view the pointer came from.
    if ((offeredHere || cameFromOutside) && !hideTimer) hideTimer = setTimeout(postHide, kHideRestMs);
    cameFromOutside = false;
  }

  function onMouseOut(event) {
    if (event.relatedTarget === null) leftDocument();
  }

  function onScroll() {
    if (performance.now() - lastHideAt < kScrollQuietMs && !offeredHere) return;
    current = null;
    postHide();
  }

  function forgetAndHide() {
    current = null;
    postHide();
  }

  function onVisibilityChange() {
    if (document.visibilityState !== "hidden") return;
    forgetAndHide();
  }

  listen(document, "mouseover", onMouseOver);
  listen(document, "mouseout", onMouseOut);
  listen(window, "scroll", onScroll);
  listen(window, "keydown", forgetAndHide);
  // Leaving or hiding the page counts whoever caused it.
  listen(window, "pagehide", forgetAndHide, true);
  listen(document, "visibilitychange", onVisibilityChange, true);
  onDetach(clearHideTimer);
})();
