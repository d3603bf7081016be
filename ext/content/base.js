// The content scripts' one shared object: the extension API, the message
// names, and the plumbing every content script uses to listen to the user
// and talk to the background. The scripts after this one in the manifest
// add their parts to it; none of them defines another global. The
// background runs them again in frames that were open before it came up;
// each script starts once a frame all the same.
"use strict";

var kestrix = (() => {
  const api = globalThis.browser ?? globalThis.chrome;

  // Here already, from the manifest or an earlier run: that one serves on.
  // One left behind by a reloaded extension has lost its API: it goes.
  const running = globalThis.kestrix;
  if (running && typeof running.alive === "function") {
    if (running.alive()) return running;
    running.detach();
  }

  // The same names as ext/lib/messages.js.
  const kOps = Object.freeze({
    check: "check",
    hide: "hide",
    media: "media",
    collectLinks: "collectLinks",
    contextLink: "contextLink",
    pageAddress: "pageAddress",
    focusLost: "focusLost",
  });

  const kXhtml = "http://www.w3.org/1999/xhtml";
  // The same schemes as ext/lib/downloadableUrl.js.
  const kDownloadableScheme = /^(https?|ftp):/i;
  // Documents made by another one, whose URL says nothing of where they are.
  const kMadeDocument = /^about:(blank|srcdoc)(?:[?#]|$)/i;
  const kListenOptions = { capture: true, passive: true };
  const listeners = [];  // [where, name, listener]
  const detachHooks = [];
  const answerers = new Map();  // op -> function(message) giving the answer
  let detached = false;
  const started = new Set();  // the content scripts that ran in this frame

  function alive() {
    try {
      return !detached && Boolean(api.runtime.id);
    } catch {
      return false;
    }
  }

  // True the first time a script of this name asks, in this frame.
  function firstRun(name) {
    if (started.has(name)) return false;
    started.add(name);
    return true;
  }

  function detach() {
    if (detached) return;
    detached = true;
    for (const [where, name, listener] of listeners) where.removeEventListener(name, listener, kListenOptions);
    listeners.length = 0;
    try {
      api.runtime.onMessage.removeListener(onExtensionMessage);
    } catch {
      // The API went with the extension.
    }
    for (const hook of detachHooks) hook();
  }

  // Sends one message to the background, answer unread.
  function post(message) {
    if (detached) return;
    try {
      const sent = api.runtime.sendMessage(message);
      if (sent && sent.catch) sent.catch(() => {});
    } catch {
      // The extension was reloaded or removed: these scripts are orphans.
      detach();
    }
  }

  // Listens to one event in the capture phase; the listener sees the user's
  // own (trusted) events only, unless anyEvent is set.
  function listen(where, name, listener, anyEvent = false) {
    const checked = anyEvent ? listener : (event) => {
      if (event.isTrusted) listener(event);
    };
    listeners.push([where, name, checked]);
    where.addEventListener(name, checked, kListenOptions);
  }

  function onDetach(hook) {
    detachHooks.push(hook);
  }

  // Answers the background's messages of one op.
  function answer(op, answerer) {
    answerers.set(op, answerer);
  }

  function onExtensionMessage(message, sender, respond) {
    if (sender.id !== api.runtime.id || sender.tab) return false;
    if (!message || typeof message !== "object") return false;
    const answerer = answerers.get(message.op);
    if (answerer) respond(answerer(message));
    return false;
  }

  function isDownloadableUrl(url) {
    return typeof url === "string" && kDownloadableScheme.test(url);
  }

  // The page to send for this frame: its URL without the fragment, which no
  // server sees and the page may write at will; for an about:blank or srcdoc
  // frame the URL of the document that made it (its parent, or the opener of
  // a window).
  function pageUrl() {
    let view = window;
    let url = document.URL;
    while (kMadeDocument.test(url)) {
      const maker = view.parent !== view ? view.parent : view.opener;
      if (!maker) break;
      try {
        url = maker.document.URL;
      } catch {
        break;  // of another origin
      }
      view = maker;
    }
    const hash = url.indexOf("#");
    return hash < 0 ? url : url.slice(0, hash);
  }

  function isHtml(node, names) {
    return node.nodeType === Node.ELEMENT_NODE && node.namespaceURI === kXhtml && names.has(node.localName);
  }

  function isLink(node) {
    return node.nodeType === Node.ELEMENT_NODE && node.namespaceURI === kXhtml && node.localName === "a" &&
      node.hasAttribute("href");
  }

  function parentOf(node) {
    if (node.parentElement) return node.parentElement;
    const root = node.parentNode;
    return root && root.host ? root.host : null;  // out of a shadow tree
  }

  // The innermost element under the event, inside an open shadow tree too.
  function eventTarget(event) {
    const path = event.composedPath();
    return path.length ? path[0] : event.target;
  }

  api.runtime.onMessage.addListener(onExtensionMessage);

  return {
    api, kOps, kXhtml, alive, detach, firstRun, post, listen, onDetach, answer, isDownloadableUrl, pageUrl, isHtml,
    isLink, parentOf, eventTarget,
  };
})();
