// Runs in every frame. Watches the user's pointer and keys and reports to the
// background script: the link or media element the pointer comes onto, and
// the moments the download button should go. Takes no instruction from the
// page: only trusted (user) events count, and only the extension's own
// messages are answered.
"use strict";

(() => {
  const { api, kCheck, kHide, kCollectLinks, kContextLink, LinkComment, IsDownloadableUrl } = kestrix;

  const kMarkupLimitBytes = 1024 * 1024;
  // How long the pointer stays on something that qualifies for nothing
  // before the button goes; crossing a few pixels of page between the link
  // and the button (a window over the page) takes less.
  const kHideRestMs = 150;
  // Scroll events come many a second: one hide per burst.
  const kScrollQuietMs = 100;
  // "All links" hands over at most this many characters of URLs and texts.
  const kAllLinksCharacterLimit = 2 * 1024 * 1024;
  const kXhtml = "http://www.w3.org/1999/xhtml";
  const kMediaElements = new Set(["embed", "object", "video", "audio"]);
  const kFrameElements = new Set(["iframe", "frame"]);
  // <param> values that name the movie of an <object>.
  const kUrlParams = new Set(["movie", "src", "url", "filename"]);

  let current = null;  // the element last reported
  let offeredHere = false;  // a check went out from here and no hide since
  let cameFromOutside = true;  // the pointer entered this document since the last report
  let hideTimer = 0;
  let lastHideAt = -Infinity;
  let contextElement = null;  // what the last context menu was opened on

  function Post(message) {
    try {
      const sent = api.runtime.sendMessage(message);
      if (sent && sent.catch) sent.catch(() => {});
    } catch (error) {
      // The extension was reloaded or removed: this script is an orphan.
      Detach();
    }
  }

  function PostHide() {
    ClearHideTimer();
    offeredHere = false;
    lastHideAt = performance.now();
    Post({ op: kHide });
  }

  function ClearHideTimer() {
    if (!hideTimer) return;
    clearTimeout(hideTimer);
    hideTimer = 0;
  }

  function IsHtml(node, names) {
    return node.nodeType === Node.ELEMENT_NODE && node.namespaceURI === kXhtml && names.has(node.localName);
  }

  function Parent(node) {
    if (node.parentElement) return node.parentElement;
    const root = node.parentNode;
    return root && root.host ? root.host : null;  // out of a shadow tree
  }

  // The nearest enclosing <a href> or media element, or null.
  function QualifyingElement(target) {
    for (let node = target; node && node.nodeType === Node.ELEMENT_NODE; node = Parent(node)) {
      if (node.namespaceURI !== kXhtml) continue;
      const name = node.localName;
      if (name === "a" && node.hasAttribute("href")) return node;
      if (kMediaElements.has(name)) return node;
      if (name === "body") return null;
    }
    return null;
  }

  function Resolve(value, node) {
    try {
      return new URL(value, node.baseURI).href;
    } catch (error) {
      return value;
    }
  }

  // Sets one node's URL attributes to the absolute URLs the browser fetches.
  function SetAbsolute(original, copy) {
    for (const name of ["href", "src", "data"]) {
      if (!original.hasAttribute(name)) continue;
      if (name === "data" && original.localName !== "object") continue;
      const property = original[name];
      copy.setAttribute(name, typeof property === "string" && property ? property : Resolve(original.getAttribute(name), original));
    }
    if (original.localName === "param" && original.hasAttribute("value")) {
      const paramName = (original.getAttribute("name") || "").toLowerCase();
      if (kUrlParams.has(paramName)) copy.setAttribute("value", Resolve(original.getAttribute("value"), original));
    }
  }

  // The element's markup with absolute URLs, or null when it is too large.
  function Markup(element) {
    const copy = element.cloneNode(true);
    const selector = "[href], [src], object[data], param[value]";
    const originals = [element, ...element.querySelectorAll(selector)];
    const copies = [copy, ...copy.querySelectorAll(selector)];
    if (originals.length !== copies.length) return null;
    originals.forEach((original, i) => SetAbsolute(original, copies[i]));
    const markup = copy.outerHTML;
    // UTF-8 takes at least a byte for each UTF-16 unit, and at most three.
    if (markup.length > kMarkupLimitBytes) return null;
    if (markup.length * 3 > kMarkupLimitBytes && new TextEncoder().encode(markup).length > kMarkupLimitBytes)
      return null;
    return markup;
  }

  function PointerTarget(event) {
    // The innermost element, inside an open shadow tree too.
    const path = event.composedPath();
    return path.length ? path[0] : event.target;
  }

  function OnMouseOver(event) {
    if (!event.isTrusted) return;
    const target = PointerTarget(event);
    if (IsHtml(target, kFrameElements)) {
      // The frame's own script takes over from here.
      LeftDocument();
      return;
    }
    const element = QualifyingElement(target);
    if (element && element === current) return;
    current = element;
    const markup = element ? Markup(element) : null;
    if (markup !== null) {
      ClearHideTimer();
      offeredHere = true;
      cameFromOutside = false;
      Post({ op: kCheck, page: document.URL, markup });
      return;
    }
    // The button may stand for a link of this frame, or of another frame or
    // page view the pointer came from.
    if ((offeredHere || cameFromOutside) && !hideTimer) hideTimer = setTimeout(PostHide, kHideRestMs);
    cameFromOutside = false;
  }

  // The pointer went off this document: onto the button, perhaps, which must
  // stay reachable.
  function LeftDocument() {
    ClearHideTimer();
    cameFromOutside = true;
  }

  function OnMouseOut(event) {
    if (!event.isTrusted) return;
    if (event.relatedTarget === null) LeftDocument();
  }

  function OnScroll(event) {
    if (!event.isTrusted) return;
    if (performance.now() - lastHideAt < kScrollQuietMs && !offeredHere) return;
    current = null;
    PostHide();
  }

  function OnKeyDown(event) {
    if (!event.isTrusted) return;
    current = null;
    PostHide();
  }

  function OnPageHide(event) {
    current = null;
    PostHide();
  }

  function OnVisibilityChange(event) {
    if (document.visibilityState !== "hidden") return;
    current = null;
    PostHide();
  }

  function OnContextMenu(event) {
    if (!event.isTrusted) return;
    contextElement = PointerTarget(event);
  }

  function CollectLinks() {
    const links = [];
    const seen = new Set();
    let characters = 0;
    for (const link of document.links) {
      const url = link.href;
      if (!IsDownloadableUrl(url) || seen.has(url)) continue;
      const comment = LinkComment(link.textContent);
      characters += url.length + comment.length;
      if (characters > kAllLinksCharacterLimit) break;
      seen.add(url);
      links.push({ url, comment });
    }
    return { page: document.URL, links };
  }

  function ContextLink() {
    for (let node = contextElement; node; node = Parent(node)) {
      if (node.nodeType !== Node.ELEMENT_NODE) continue;
      if (node.namespaceURI === kXhtml && node.localName === "a" && node.hasAttribute("href"))
        return { page: document.URL, url: node.href, comment: LinkComment(node.textContent) };
    }
    return null;
  }

  function OnExtensionMessage(message, sender, respond) {
    if (sender.id !== api.runtime.id || sender.tab) return false;
    if (!message || typeof message !== "object") return false;
    if (message.op === kCollectLinks) respond(CollectLinks());
    else if (message.op === kContextLink) respond(ContextLink());
    return false;
  }

  const kCapture = { capture: true, passive: true };
  const listeners = [
    [document, "mouseover", OnMouseOver],
    [document, "mouseout", OnMouseOut],
    [window, "scroll", OnScroll],
    [window, "keydown", OnKeyDown],
    [window, "pagehide", OnPageHide],
    [document, "visibilitychange", OnVisibilityChange],
    [document, "contextmenu", OnContextMenu],
  ];

  function Detach() {
    ClearHideTimer();
    for (const [where, name, listener] of listeners) where.removeEventListener(name, listener, kCapture);
  }

  for (const [where, name, listener] of listeners) where.addEventListener(name, listener, kCapture);
  api.runtime.onMessage.addListener(OnExtensionMessage);
})();
