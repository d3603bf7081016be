// The download button: the content scripts' checks (the pointer moved onto a
// link or media element) go to the host, which shows the button, and their
// hides take it away. Each check takes the button of the one before away
// first. A page where the settings turn the button off sends no check; the
// button goes instead, as it does when the browser loses the focus.
import { api } from "./api.js";
import { send, onPortClosed } from "./nativePort.js";
import { onFrameMessage } from "./framePorts.js";
import { getSettings, onSettingsChanged, settingsReady } from "./settingsStore.js";
import { buttonOnFor } from "../lib/sites.js";
import { kOps } from "../lib/messages.js";
import { withoutFragment } from "../lib/pageUrl.js";

export const kMarkupLimit = 1024 * 1024;
export const kPageLimit = 64 * 1024;

let offerOutstanding = false;  // a check or offer went to the host and no hide since
// One check (or offer) at a time goes to the host; of those that come
// meanwhile only the newest waits, for the element the pointer is on now.
let requestInFlight = null;  // a token of it until the host answers
let waitingRequest = null;
// Where the pointer was on the screen for the last check, until it rests
// elsewhere: a frame made anew under the resting pointer offers nothing there.
let lastOfferAt = null;

export function hide() {
  waitingRequest = null;
  if (!offerOutstanding) return;
  offerOutstanding = false;
  send({ op: "hide" }, null, false);
}

function sendRequest(request) {
  const inFlight = {};
  requestInFlight = inFlight;
  offerOutstanding = true;
  // The answer, or null when none comes (not sent, or the port went).
  send(request, null, false).then(() => onHostAnswer(inFlight));
}

// at: the pointer's screen point {x, y, fresh}, fresh when it was the first
// event of its document, which cannot tell whether the pointer moved.
function ask(request, at) {
  // A new element: the offer of the one before goes, whatever this one gives.
  hide();
  if (!buttonOnFor(getSettings(), request.page)) return;
  if (at && at.fresh && lastOfferAt && lastOfferAt.x === at.x && lastOfferAt.y === at.y) return;
  if (at) lastOfferAt = at;
  if (requestInFlight) waitingRequest = request;
  else sendRequest(request);
}

// The element check of markup under the pointer.
export function check(page, markup, at = null) {
  ask({ op: "check", page: withoutFragment(page), markup }, at);
}

// The button for a link the extension names itself (a video's source).
export function offerLink(page, url, text, at = null) {
  ask({ op: "offer", page: withoutFragment(page), url, text }, at);
}

// The pointer's point in a content script's message, or null.
export function pointOf(message) {
  const { x, y, fresh } = message;
  return Number.isFinite(x) && Number.isFinite(y) ? { x, y, fresh: fresh === true } : null;
}

function onHostAnswer(inFlight) {
  if (inFlight !== requestInFlight) return;
  requestInFlight = null;
  if (!waitingRequest) return;
  const request = waitingRequest;
  waitingRequest = null;
  sendRequest(request);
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
  if (!offerOutstanding && !waitingRequest) return;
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
    const { page, markup } = message;
    const at = pointOf(message);
    if (typeof page !== "string" || typeof markup !== "string" || !at) return;
    if (!page || page.length > kPageLimit || !markup || markup.length > kMarkupLimit) return;
    check(page, markup, at);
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
  api.windows.onFocusChanged.addListener(onFocusChanged);
  onPortClosed(() => {
    offerOutstanding = false;
    requestInFlight = null;
    waitingRequest = null;
  });
  onSettingsChanged((settings, changedNames) => {
    if (changedNames.includes("buttonEverywhere") || changedNames.includes("buttonOffSites")) hide();
  });
}
