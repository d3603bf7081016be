// The tabs and frames that were open before the background came up (at the
// browser's start, and when the extension is installed, updated or turned
// on) get the content scripts too: Chromium runs a manifest's content
// scripts only in documents that load later. Each script starts once a
// frame (ext/content/base.js), wherever the manifest's ran already.
import { api } from "./api.js";

function contentScripts() {
  return api.runtime.getManifest().content_scripts[0].js;
}

async function serveTab(tab, files) {
  if (tab.discarded) return;  // loads again, with the manifest's scripts
  try {
    await api.scripting.executeScript({ target: { tabId: tab.id, allFrames: true }, files, injectImmediately: true });
  } catch {
    // A page no extension may enter (the browser's own, the stores).
  }
}

async function serveOpenTabs() {
  const files = contentScripts();
  const tabs = await api.tabs.query({});
  await Promise.all(tabs.map((tab) => serveTab(tab, files)));
}

export function startOpenTabs() {
  // Firefox runs the manifest's content scripts in open documents itself.
  if (!api.scripting) return;
  serveOpenTabs().catch((error) => console.warn("Kestrix: the open tabs cannot be served (" + error.message + ")"));
}
