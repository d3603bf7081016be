// Watches the user's pointer and keys and reports to the background: the
// link or media element the pointer moves onto, and the moments the download
// button should go. Takes no instruction from the page: only trusted (user)
// events count, and only a pointer that moved makes an offer.
"use strict";

(() => {
  const {
    firstRun, answer, post, listen, onDetach, kOps, kXhtml, isDownloadableUrl, pageUrl, isHtml, parentOf, eventTarget,
    kPlayers, playerAt, describePlayer, timingStart, stamped,
  } = kestrix;
  if (!firstRun("pointer")) return;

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

  let current = null;  // the element under the pointer that qualifies, or null
  let judged = null;  // the element the last movement was judged for
  let offeredHere = false;  // a check went out from here and no hide since
  let cameFromOutside = true;  // the pointer entered this document since the last report
  let lastPoint = null;  // where the last mouse event of this document was on the screen
  let firstEvent = true;  // the last one was the first of this document
  let lastTarget = null;  // what the last movement was over
  let currentDirect = false;  // current is under the pointer itself, not covered
  let pointerInside = false;  // on this document, not off it or in a frame of it
  let hideTimer = 0;
  let lastHideAt = -Infinity;

  function clearHideTimer() {
    if (!hideTimer) return;
    clearTimeout(hideTimer);
    hideTimer = 0;
  }

  // at: where the pointer rests, when it moved off the element offered.
  function postHide(at = null) {
    clearHideTimer();
    offeredHere = false;
    lastHideAt = performance.now();
    post(at ? { op: kOps.hide, x: at.x, y: at.y } : { op: kOps.hide });
  }

  // The URLs a media element fetches, as the browser resolved them.
  function mediaUrls(element) {
    const urls = [];
    const add = (node, name) => {
      if (node.hasAttribute(name)) urls.push(typeof node[name] === "string" && node[name] ? node[name] : resolve(node.getAttribute(name), node));
    };
    if (element.localName === "object") add(element, "data");
    else add(element, "src");
    for (const source of element.querySelectorAll("source[src]")) add(source, "src");
    for (const param of element.querySelectorAll("param[value]")) {
      if (kUrlParams.has((param.getAttribute("name") || "").toLowerCase())) urls.push(resolve(param.getAttribute("value"), param));
    }
    return urls;
  }

  // Whether the media element names URLs, all of them http, https or ftp.
  function namesDownloadableUrls(element) {
    const urls = mediaUrls(element);
    return urls.length > 0 && urls.every(isDownloadableUrl);
  }

  // The nearest enclosing <a href> or media element, or null; a link or
  // media file of another scheme than http, https or ftp counts as none.
  function qualifyingElement(target) {
    for (let node = target; node && node.nodeType === Node.ELEMENT_NODE; node = parentOf(node)) {
      if (node.namespaceURI !== kXhtml) continue;
      const name = node.localName;
      if (name === "a" && node.hasAttribute("href")) return isDownloadableUrl(node.href) ? node : null;
      // A player goes to the media offer, which names its URL itself.
      if (kPlayers.has(name)) return node;
      if (kMediaElements.has(name)) return namesDownloadableUrls(node) ? node : null;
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
    pointerInside = false;
  }

  // Whether the pointer itself moved to this event. A page that changes what
  // lies under a resting pointer makes the browser send mouseover (and in
  // some browsers mousemove) events at the same point. The first event of a
  // document counts; the background refuses it an offer at the point of the
  // last one (a frame made anew under the resting pointer).
  function pointerMoved(event) {
    firstEvent = lastPoint === null;
    const moved = firstEvent || event.screenX !== lastPoint.x || event.screenY !== lastPoint.y;
    lastPoint = { x: event.screenX, y: event.screenY };
    return moved;
  }

  // The pointer is over another element (or none) that qualifies than before.
  function entered(element) {
    current = element;
    judged = null;
    if (element) {
      // Whatever the button stands for now is not what the pointer is on.
      clearHideTimer();
      if (offeredHere || cameFromOutside) postHide();
    } else if ((offeredHere || cameFromOutside) && !hideTimer) {
      // The button may stand for a link of this frame, or of another frame or
      // page view the pointer came from.
      hideTimer = setTimeout(() => postHide(lastPoint), kHideRestMs);
    }
    cameFromOutside = false;
  }

  // A check for the element the pointer moved onto.
  // direct: the pointer is on the element itself, not on what covers a player.
  // event, startedAt: the event that led here and when this script began on
  // it, for a benchmark's times.
  function offer(element, direct, event, startedAt) {
    judged = element;
    const at = { x: lastPoint.x, y: lastPoint.y, fresh: firstEvent };
    if (isHtml(element, kPlayers)) {
      offeredHere = true;
      // Only an element the pointer is on itself, naming web URLs only, goes to the element check.
      const markup = direct && namesDownloadableUrls(element) ? markupOf(element) ?? "" : "";
      post({ op: kOps.media, page: pageUrl(), markup, direct, ...describePlayer(element), ...at });
      return;
    }
    const markup = markupOf(element);
    if (markup === null) return;
    offeredHere = true;
    post(stamped({ op: kOps.check, page: pageUrl(), markup, ...at }, event, startedAt));
  }

  // Over an element, and on each move; what the pointer is on is cached from
  // one move to the next.
  function onPointer(event) {
    const startedAt = timingStart();
    const target = eventTarget(event);
    if (isHtml(target, kFrameElements)) {
      // The frame's own script takes over from here.
      if (event.type === "mouseover") leftDocument();
      return;
    }
    pointerInside = true;
    const moved = pointerMoved(event);
    if (event.type === "mousemove" && !moved) return;
    if (event.type !== "mousemove" || target !== lastTarget) {
      const element = qualifyingElement(target);
      // A video or audio element, or what a player lays over one.
      const found = element ?? playerAt(event, target);
      if (found !== current) entered(found);
      currentDirect = element !== null;
    }
    lastTarget = event.type === "mousemove" ? target : null;
    if (moved && current && current !== judged) offer(current, currentDirect, event, startedAt);
  }

  function onMouseOut(event) {
    if (event.relatedTarget === null) leftDocument();
  }

  function forget() {
    current = null;
    judged = null;
    lastTarget = null;
  }

  function onScroll() {
    if (performance.now() - lastHideAt < kScrollQuietMs && !offeredHere) return;
    forget();
    postHide();
  }

  function forgetAndHide() {
    forget();
    postHide();
  }

  function onVisibilityChange() {
    if (document.visibilityState !== "hidden") return;
    forgetAndHide();
  }

  // The browser lost the focus to another program.
  answer(kOps.focusLost, () => {
    if (pointerInside) forgetAndHide();
    return null;
  });
  listen(document, "mouseover", onPointer);
  listen(document, "mousemove", onPointer);
  listen(document, "mouseout", onMouseOut);
  listen(window, "scroll", onScroll);
  listen(window, "keydown", forgetAndHide);
  // Leaving or hiding the page counts whoever caused it.
  listen(window, "pagehide", forgetAndHide, true);
  listen(document, "visibilitychange", onVisibilityChange, true);
  onDetach(clearHideTimer);
})();
