// A stand-in of the extension API for the background's modules under node:
// listener lists to drive, and what went to the native port.

export const kOwnId = "browser-helper@kestrix.net";

export function listenerList() {
  const listeners = [];
  return { listeners, addListener: (listener) => listeners.push(listener) };
}

// Sets globalThis.browser; storage.local.get answers with storageRead (a
// promise of what is stored). Returns the lists and what was posted.
// The host answers each message at once ({ok: true}) unless answerAtOnce is
// set false; answerFromHost(id, answer) answers by hand. The active tab of
// window 3 is tab 7; what is sent to tabs is in toTabs, the toolbar's titles
// in titles; i18n gives a message's name and its substitutions.
export function standInBrowser(storageRead) {
  const portAnswers = listenerList();
  const api = {
    posted: [],
    answerAtOnce: true,
    toTabs: [],
    titles: [],
    onMessage: listenerList(),
    onChanged: listenerList(),
    onActivated: listenerList(),
    onRemoved: listenerList(),
    onResponseStarted: listenerList(),
    onFocusChanged: listenerList(),
    answerFromHost(id, answer = { ok: true }) {
      for (const listener of portAnswers.listeners) listener({ id, ...answer });
    },
  };
  globalThis.browser = {
    runtime: {
      id: kOwnId,
      onMessage: api.onMessage,
      connectNative: () => ({
        onMessage: portAnswers,
        onDisconnect: listenerList(),
        postMessage: (message) => {
          api.posted.push(message);
          if (api.answerAtOnce) queueMicrotask(() => api.answerFromHost(message.id));
        },
      }),
    },
    tabs: {
      onActivated: api.onActivated,
      onRemoved: api.onRemoved,
      query: async ({ windowId }) => (windowId === 3 ? [{ id: 7 }] : []),
      sendMessage: async (tabId, message) => api.toTabs.push([tabId, message]),
    },
    windows: { WINDOW_ID_NONE: -1, onFocusChanged: api.onFocusChanged },
    webRequest: { onResponseStarted: api.onResponseStarted },
    storage: { local: { get: () => storageRead }, onChanged: api.onChanged },
    i18n: { getMessage: (name, substitutions = []) => [name, ...substitutions].join(" ") },
    browserAction: { setBadgeText() {}, setBadgeBackgroundColor() {}, setTitle: ({ title }) => api.titles.push(title) },
  };
  return api;
}
