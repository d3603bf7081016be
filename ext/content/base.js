// The content scripts' one shared object: the extension API, the message
// names, and the plumbing every content script uses to listen to the user
// and talk to the background. The scripts after this one in the manifest
// add their parts to it; none of them defines another global.
"use strict";

var kestrix = (() => {
  const api = globalThis.browser ?? globalThis.chrome;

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
  });

  const kXhtml = "http://www.w3.org/1999/xhtml";
  const kListenOptions = { capture: true, passive: true };
  const listeners = [];  // [where, name, listener]
  const detachHooks = [];
  const answerers = new Map();  // op -> function(message) giving the answer
  let detached = false;

  function detach() {
    if (detached) return;
    detached = true;
    for (const [where, name, listener] of listeners) where.removeEventListener(name, listener, kListenOptions);
    listeners.length = 0;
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

  return { api, kOps, kXhtml, post, listen, onDetach, answer, isHtml, isLink, parentOf, eventTarget };
})();
