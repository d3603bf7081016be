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
// Where the pointer was on the screen for the last check, until it rests
// elsewhere: a frame made anew under the resting pointer offers nothing there.
let lastOfferAt = null;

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

// fresh: the first pointer event of its document, which cannot tell
// whether the pointer moved.
function check(page, markup, at, fresh) {
  // A new element: the offer of the one before goes, whatever this one gives.
  hide();
  if (!buttonOnFor(getSettings(), page)) return;
  if (fresh && lastOfferAt && lastOfferAt.x === at.x && lastOfferAt.y === at.y) return;
  lastOfferAt = at;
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

let focusedWindow = -1;

// Another program has the focus: the button must not stand over it. The
// frame the pointer is on takes it away; while the pointer is off the page
// (on the button, which may take the focus itself) it stays.
async function onFocusChanged(windowId) {
  if (windowId !== api.windows.WINDOW_ID_NONE) {
    focusedWindow = windowId;
    return;
  }
  if (!offerOutstanding && !waitingCheck) return;
  try {
    const [tab] = await api.tabs.query({ active: true, windowId: focusedWindow });
    if (tab) await api.tabs.sendMessage(tab.id, { op: kOps.focusLost });
  } catch {
    // No content script there.
  }
}

function handle(message) {
  if (message.op === kOps.hide) {
    // The pointer moved off to another point: an offer may come there again.
    if (lastOfferAt && Number.isFinite(message.x) && (message.x !== lastOfferAt.x || message.y !== lastOfferAt.y))
      lastOfferAt = null;
    hide();
  } else if (message.op === kOps.check) {
    const { page, markup, x, y, fresh } = message;
    if (typeof page !== "string" || typeof markup !== "string") return;
    if (!page || page.length > kPageLimit || !markup || markup.length > kMarkupLimit) return;
    if (!Number.isFinite(x) || !Number.isFinite(y)) return;
    check(withoutFragment(page), markup, { x, y }, fresh === true);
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
