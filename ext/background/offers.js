// The download button: the content scripts' checks (the pointer moved onto a
// link or media element) go to the host, which shows the button, and their
// hides take it away. Each check takes the button of the one before away
// first. A page where the settings turn the button off sends no check; the
// button goes instead, as it does when the browser loses the focus.
import { api } from "./api.js";
import { send, onAnswered, onPortClosed } from "./nativePort.js";
import { getSettings, onSettingsChanged, settingsReady } from "./settingsStore.js";
import { buttonOnFor } from "../lib/sites.js";
import { kOps } from "../lib/messages.js";
import { withoutFragment } from "../lib/pageUrl.js";

const kMarkupLimit = 1024 * 1024;
const kPageLimit = 64 * 1024;

let offerOutstanding = false;  // a check went to the host and no hide since
// One check at a time goes to the host; of those that come meanwhile only
// the newest waits, for the element the pointer is on now.
let checkInFlight = 0;  // its id until the host answers
let waitingCheck = null;

export function hide() {
  waitingCheck = null;
  if (!offerOutstanding) return;
  offerOutstanding = false;
  send({ op: "hide" }, null, false);
}

function sendCheck(page, markup) {
  checkInFlight = send({ op: "check", page, markup }, null, false);
  offerOutstanding = checkInFlight !== 0;
}

function check(page, markup) {
  // A new element: the offer of the one before goes, whatever this one gives.
  hide();
  if (!buttonOnFor(getSettings(), page)) return;
  if (checkInFlight) waitingCheck = { page, markup };
  else sendCheck(page, markup);
}

function onHostAnswer(answer) {
  if (answer.id !== checkInFlight) return;
  checkInFlight = 0;
  if (!waitingCheck) return;
  const { page, markup } = waitingCheck;
  waitingCheck = null;
  sendCheck(page, markup);
}

function onFocusChanged(windowId) {
  // Another program has the focus: the button must not stand over it.
  if (windowId === api.windows.WINDOW_ID_NONE) hide();
}

function handle(message) {
  if (message.op === kOps.hide) {
    hide();
  } else if (message.op === kOps.check) {
    const { page, markup } = message;
    if (typeof page !== "string" || typeof markup !== "string") return;
    if (!page || page.length > kPageLimit || !markup || markup.length > kMarkupLimit) return;
    check(withoutFragment(page), markup);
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
  api.tabs.onActivated.addListener(hide);
  api.windows.onFocusChanged.addListener(onFocusChanged);
  onAnswered(onHostAnswer);
  onPortClosed(() => {
    offerOutstanding = false;
    checkInFlight = 0;
    waitingCheck = null;
  });
  onSettingsChanged((settings, changedNames) => {
    if (changedNames.includes("buttonEverywhere") || changedNames.includes("buttonOffSites")) hide();
  });
}
