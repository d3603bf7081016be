// The download button: the content scripts' checks (the pointer came onto a
// link or media element) go to the host, which shows the button, and their
// hides take it away. A page where the settings turn the button off sends
// no check; the button goes instead.
import { api } from "./api.js";
import { send, onPortClosed } from "./nativePort.js";
import { onFrameMessage } from "./framePorts.js";
import { getSettings, onSettingsChanged, settingsReady } from "./settingsStore.js";
import { buttonOnFor } from "../lib/sites.js";
import { kOps } from "../lib/messages.js";

export const kMarkupLimit = 1024 * 1024;
export const kPageLimit = 64 * 1024;

let offerOutstanding = false;  // a check went to the host and no hide since

export function hide() {
  if (!offerOutstanding) return;
  offerOutstanding = false;
  send({ op: "hide" }, null, false);
}

export function check(page, markup) {
  if (!buttonOnFor(getSettings(), page)) {
    hide();
    return;
  }
  offerOutstanding = true;
  send({ op: "check", page, markup }, null, false);
}

// The button for a link the extension names itself (a video's source).
export function offerLink(page, url, text) {
  if (!buttonOnFor(getSettings(), page)) {
    hide();
    return;
  }
  offerOutstanding = true;
  send({ op: "offer", page, url, text }, null, false);
}

function handle(message) {
  if (message.op === kOps.hide) {
    hide();
  } else if (message.op === kOps.check) {
    const { page, markup } = message;
    if (typeof page !== "string" || typeof markup !== "string") return;
    if (!page || page.length > kPageLimit || !markup || markup.length > kMarkupLimit) return;
    check(page, markup);
  }
}

function onContentMessage(message, sender) {
  if (sender.id !== api.runtime.id || !sender.tab) return false;
  if (!message || typeof message !== "object") return false;
  // In the order they came: each waits for the same first read of the settings.
  settingsReady().then(() => handle(message));
  return false;
}

export function startOffers() {
  api.runtime.onMessage.addListener(onContentMessage);
  onFrameMessage(onContentMessage);
  api.tabs.onActivated.addListener(hide);
  onPortClosed(() => {
    offerOutstanding = false;
  });
  onSettingsChanged((settings, changedNames) => {
    if (changedNames.includes("buttonEverywhere") || changedNames.includes("buttonOffSites")) hide();
  });
}
