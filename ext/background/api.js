// The extension API of whichever browser runs us: Firefox's `browser` or
// Chromium's `chrome`; both give promises for the calls we make.
export const api = globalThis.browser ?? globalThis.chrome;
// The toolbar button: a browser action (Firefox) or an action (Chromium).
export const action = api.browserAction ?? api.action;

// A text of the extension's language files, with named placeholders filled
// from substitutions (in the order the message's placeholders take them).
export function text(name, ...substitutions) {
  return api.i18n.getMessage(name, substitutions.map(String));
}
