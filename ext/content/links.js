// Answers the context menu entries: the link the menu was opened on, and the
// frame's links; and the page's address for the popup. The texts go as they are; the background makes them comments.
"use strict";

(() => {
  const { answer, listen, kOps, isLink, parentOf, eventTarget } = kestrix;

  // A text longer than this is cut before it goes: a comment takes far less.
  const kTextLimit = 16 * 1024;
  // All links go in one message of at most about this many characters.
  const kAllLinksCharacterLimit = 8 * 1024 * 1024;

  let contextElement = null;  // what the last context menu was opened on

  function textOf(link) {
    return link.textContent.slice(0, kTextLimit);
  }

  function collectLinks() {
    const links = [];
    let characters = 0;
    for (const link of document.links) {
      const url = link.href;
      const text = textOf(link);
      characters += url.length + text.length;
      if (characters > kAllLinksCharacterLimit) break;
      links.push({ url, text });
    }
    return { page: document.URL, links };
  }

  function contextLink() {
    for (let node = contextElement; node; node = parentOf(node)) {
      if (isLink(node)) return { page: document.URL, url: node.href, text: textOf(node) };
    }
    return null;
  }

  listen(document, "contextmenu", (event) => {
    contextElement = eventTarget(event);
  });
  answer(kOps.collectLinks, collectLinks);
  answer(kOps.contextLink, contextLink);
  // The popup's site switch: the top frame's address.
  answer(kOps.pageAddress, () => document.URL);
})();
