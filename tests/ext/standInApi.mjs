// A stand-in of the extension API for the background's modules under node:
// listener lists to drive, and what went to the native port.

export const kOwnId = "browser-helper@kestrix.net";

export function listenerList() {
  const listeners = [];
  return { listeners, addListener: (listener) => listeners.push(listener) };
}

// Sets globalThis.browser; storage.local.get answers with storageRead (a
// promise of what is stored). Returns the lists and what was posted.
export function standInBrowser(storageRead) {
  const api = {
    posted: [],
    onMessage: listenerList(),
    onChanged: listenerList(),
    onActivated: listenerList(),
    onRemoved: listenerList(),
    onResponseStarted: listenerList(),
  };
  globalThis.browser = {
    runtime: {
      id: kOwnId,
      onMessage: api.onMessage,
      connectNative: () => ({
        onMessage: listenerList(),
        onDisconnect: listenerList(),
        postMessage: (message) => api.posted.push(message),
      }),
    },
    tabs: { onActivated: api.onActivated, onRemoved: api.onRemoved },
    webRequest: { onResponseStarted: api.onResponseStarted },
    storage: { local: { get: () => storageRead }, onChanged: api.onChanged },
    i18n: { getMessage: (name) => name },
    browserAction: { setBadgeText() {}, setBadgeBackgroundColor() {}, setTitle() {} },
  };
  return api;
}
