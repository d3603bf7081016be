// The button over HTML5 video and audio: the content scripts describe the
// element under the pointer; this module names its URL (its own source, or
// the stream its frame fetched, from the responses it watches) and offers
// it, or leaves the element to the element check as before.
import { api, text } from "./api.js";
import { logDecision } from "./decisions.js";
import { onFrameMessage } from "./framePorts.js";
import { check, hide, offerLink, pointOf, kMarkupLimit, kPageLimit } from "./offers.js";
import { getSettings, onSettingsChanged, settingsReady } from "./settingsStore.js";
import { kOps } from "../lib/messages.js";
import { classifyResponse } from "../lib/mediaKinds.js";
import { createStreamLog } from "../lib/streamLog.js";
import { chooseMediaWay, mediaTitle } from "../lib/mediaOffer.js";

const kSourceLimit = 64 * 1024;
const kTitleLimit = 1000;
// Responses whose type a stream's manifests and pieces come as.
const kWatchedTypes = ["xmlhttprequest", "media", "other"];
const kDocumentTypes = ["main_frame", "sub_frame"];

const streams = createStreamLog();

function headerOf(headers, name) {
  if (!Array.isArray(headers)) return "";
  const found = headers.find((header) => typeof header.name === "string" && header.name.toLowerCase() === name);
  return found && typeof found.value === "string" ? found.value : "";
}

function onResponse(details) {
  if (details.tabId < 0) return;
  if (kDocumentTypes.includes(details.type)) {
    // A download keeps the frame's document.
    const disposition = headerOf(details.responseHeaders, "content-disposition").trim().toLowerCase();
    if (details.statusCode === 204 || details.statusCode === 205 || disposition.startsWith("attachment")) return;
    streams.navigated(details.tabId, details.frameId);
    return;
  }
  const kind = classifyResponse({
    url: details.url,
    contentType: headerOf(details.responseHeaders, "content-type"),
    status: details.statusCode,
  });
  if (kind) streams.observe(details.tabId, details.frameId, details.url, kind, details.timeStamp);
}

function isText(value, limit) {
  return typeof value === "string" && value.length <= limit;
}

function isWellFormed(message) {
  const { page, markup, src, title, pageTitle, direct, streamed, fullscreen, attachedAt, streamedCount } = message;
  return isText(page, kPageLimit) && page !== "" && isText(markup, kMarkupLimit) && isText(src, kSourceLimit) &&
    isText(title, kTitleLimit) && isText(pageTitle, kTitleLimit) && typeof direct === "boolean" &&
    typeof streamed === "boolean" && typeof fullscreen === "boolean" && Number.isFinite(attachedAt) &&
    attachedAt >= 0 && Number.isSafeInteger(streamedCount) && streamedCount >= 0;
}

let lastOffered = "";  // the URL of the last media offer logged

// The log says once what the pointer's media offered, not at each pass over it.
function logOffer(url, streamed) {
  if (url === lastOffered) return;
  lastOffered = url;
  logDecision(url, "offered", text(streamed ? "mediaOfferedStream" : "mediaOfferedFile"));
}

function handle(message, sender) {
  const { page, markup, src, streamed, direct, fullscreen, attachedAt, streamedCount } = message;
  const stream = streamed ? streams.streamFor(sender.tab.id, sender.frameId ?? 0, { attachedAt, streamedCount }) : "";
  const way = chooseMediaWay({ direct, markup, src, streamed, stream, enabled: getSettings().mediaOffers, fullscreen });
  const at = pointOf(message);
  if (way.op === "check") check(page, markup, at);
  else if (way.op === "offer") {
    offerLink(page, way.url, mediaTitle(message.title, message.pageTitle), at);
    logOffer(way.url, streamed);
  } else {
    hide();
  }
}

function onContentMessage(message, sender) {
  if (sender.id !== api.runtime.id || !sender.tab) return false;
  if (!message || typeof message !== "object" || message.op !== kOps.media) return false;
  if (!isWellFormed(message)) return false;
  // In the order they came, with the checks and hides (offers.js).
  settingsReady().then(() => handle(message, sender));
  return false;
}

export function startMediaOffers() {
  api.runtime.onMessage.addListener(onContentMessage);
  onFrameMessage(onContentMessage);
  const filter = { urls: ["<all_urls>"], types: [...kWatchedTypes, ...kDocumentTypes] };
  api.webRequest.onResponseStarted.addListener(onResponse, filter, ["responseHeaders"]);
  api.tabs.onRemoved.addListener((tabId) => streams.closed(tabId));
  onSettingsChanged((settings, changedNames) => {
    if (changedNames.includes("mediaOffers") && !settings.mediaOffers) hide();
  });
}

// For the benchmark and the tests: what the observer keeps.
export function streamLogSize() {
  return streams.size();
}
