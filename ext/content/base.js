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
    clickKeys: "clickKeys",
    decisionLog: "decisionLog",
    collectLinks: "collectLinks",
    contextLink: "contextLink",
    pageAddress: "pageAddress",
    focusLost: "focusLost",
    timing: "timing",
  });
  // The same as ext/lib/messages.js kFramePort.
  const kFramePort = "frame";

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
  let port = null;  // this frame's to the background, open while it lives
  let timing = false;  // a benchmark: checks carry the times of their steps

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
    try {
      if (port) port.disconnect();
    } catch {
      // Gone with the extension already.
    }
    port = null;
    for (const hook of detachHooks) hook();
  }

  function onPortMessage(message) {
    if (message && message.op === kOps.timing) timing = true;
  }

  function openPort() {
    port = api.runtime.connect({ name: kFramePort });
    port.onMessage.addListener(onPortMessage);
    const opened = port;
    port.onDisconnect.addListener(() => {
      if (port === opened) port = null;
    });
  }

  // Sends one message to the background over this frame's port, which comes
  // again when it went (a background restarted, a page back from the cache).
  function post(message) {
    if (detached) return;
    for (let attempt = 0; attempt < 2; ++attempt) {
      try {
        if (!port) openPort();
        port.postMessage(message);
        return;
      } catch {
        port = null;
      }
    }
    // The extension was reloaded or removed: these scripts are orphans.
    detach();
  }

  function clock() {
    return performance.timeOrigin + performance.now();
  }

  // For a benchmark only: when this script began on an event (0 otherwise),
  // and the message with the times of the event and of its steps here.
  function timingStart() {
    return timing ? clock() : 0;
  }

  function stamped(message, event, startedAt) {
    if (timing) message.timing = { event: performance.timeOrigin + event.timeStamp, content: startedAt, posted: clock() };
    return message;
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
  // Open before the first hover, which then need not wait for it.
  try {
    openPort();
  } catch {
    port = null;
  }

  return {
    api, kOps, kXhtml, alive, detach, firstRun, post, listen, onDetach, answer, isDownloadableUrl, pageUrl, isHtml,
    isLink, parentOf, eventTarget, timingStart, stamped,
  };
})();
