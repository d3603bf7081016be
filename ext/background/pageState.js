// What the popup and the options page show: whether the helper works, the
// settings in force, the host of the tab the popup is for, the last decisions.
import { api } from "./api.js";
import { decisions } from "./decisions.js";
import { helperState, refreshHelperState } from "./helperState.js";
import { getSettings, settingsReady } from "./settingsStore.js";
import { hostOf } from "../lib/sites.js";
import { kOps, kPageOps } from "../lib/messages.js";

const kDecisionsShown = 8;

// The host of the tab's top frame, as its content script says; "" where none
// runs (the browser's own pages, the stores).
async function hostOfTab(tabId) {
  if (!Number.isInteger(tabId)) return "";
  try {
    return hostOf(await api.tabs.sendMessage(tabId, { op: kOps.pageAddress }, { frameId: 0 }));
  } catch {
    return "";
  }
}

async function pageState(message) {
  const [host, helper] = await Promise.all([
    hostOfTab(message.tabId),
    message.refresh ? refreshHelperState() : helperState(),
    settingsReady(),
  ]);
  return {
    helper,
    host,
    settings: getSettings(),
    decisions: decisions.entries().slice(-kDecisionsShown).reverse(),
  };
}

function onPageMessage(message, sender, respond) {
  if (sender.id !== api.runtime.id || typeof sender.url !== "string" || !sender.url.startsWith(api.runtime.getURL(""))) return false;
  if (!message || typeof message !== "object" || message.op !== kPageOps.pageState) return false;
  pageState(message).then(respond, (error) => {
    console.warn("Kestrix: " + error.message);
    respond(null);
  });
  return true;
}

export function startPageState() {
  api.runtime.onMessage.addListener(onPageMessage);
}
