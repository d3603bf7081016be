// The background's media offers under node, with a stand-in extension API:
// the responses it watches name a frame's stream, an element under the
// pointer is offered by its URL and the page's text, in order with the
// button's checks and hides; the setting switches offers off at once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { kOwnId, standInBrowser } from "./standInApi.mjs";

const kTab = { id: 4 };

const { posted, onMessage, onChanged, onResponseStarted, onRemoved } = standInBrowser(Promise.resolve({}));

const { startOffers } = await import("../../ext/background/offers.js");
const { startMediaOffers, streamLogSize } = await import("../../ext/background/mediaOffers.js");
const { connect } = await import("../../ext/background/nativePort.js");
const { settingsReady } = await import("../../ext/background/settingsStore.js");
const { decisions } = await import("../../ext/background/decisions.js");
startOffers();
startMediaOffers();
connect();

const page = "https://video.example/watch";
const blob = "blob:https://video.example/5d1c";

function fromPage(message, frameId = 0, sender = { id: kOwnId, tab: kTab, frameId }) {
  for (const listener of onMessage.listeners) listener(message, sender);
}

function media(fields) {
  fromPage({ op: "media", page, markup: "<video src=\"" + (fields.src ?? blob) + "\"></video>", src: blob,
    direct: false, streamed: true, title: "", pageTitle: "Watch: a clip", fullscreen: false, attachedAt: 0, streamedCount: 1,
    ...fields },
  fields.frameId ?? 0);
}

function response(url, contentType, { type = "xmlhttprequest", frameId = 0, tabId = kTab.id, statusCode = 200 } = {}) {
  const details = { url, type, tabId, frameId, statusCode, timeStamp: 1000, responseHeaders: [
    { name: "Content-Type", value: contentType }] };
  for (const listener of onResponseStarted.listeners) listener(details);
}

async function sentToHost() {
  await settingsReady();
  await new Promise((resolve) => setImmediate(resolve));
  return posted.splice(0).map((m) => (m.op === "offer" ? [m.op, m.url, m.text] : m.op === "check" ? [m.op, m.page] :
    [m.op]));
}

test("a blob: video offers its frame's manifest, never a segment; other frames and tabs are their own", async () => {
  media({});
  assert.deepEqual(await sentToHost(), [], "nothing fetched, nothing offered (and no button out to hide)");
  response("https://cdn.example/s/stream.mpd", "application/dash+xml");
  response("https://cdn.example/s/seg-1.webm", "video/webm");
  response("https://cdn.example/other.mpd", "application/dash+xml", { frameId: 2 });
  response("https://cdn.example/third.mpd", "application/dash+xml", { tabId: 9 });
  // Each element takes the offer of the one before away first.
  media({ title: " Opening\nnight " });
  assert.deepEqual(await sentToHost(), [["offer", "https://cdn.example/s/stream.mpd", "Opening night"]]);
  media({ frameId: 2 });
  assert.deepEqual(await sentToHost(), [["hide"], ["offer", "https://cdn.example/other.mpd", "Watch: a clip"]]);
  media({ frameId: 3 });
  assert.deepEqual(await sentToHost(), [["hide"]]);
  // The frame loads another page: its stream is forgotten.
  response("https://video.example/next", "text/html", { type: "main_frame" });
  media({});
  assert.deepEqual(await sentToHost(), [], "no stream named (and no button out to hide)");
  assert.deepEqual(streamLogSize(), { tabs: 1, frames: 1, items: 1 });
  for (const listener of onRemoved.listeners) listener(9);
  assert.deepEqual(streamLogSize(), { tabs: 0, frames: 0, items: 0 });
});

test("an element's own source; the element check for markup it knows; in order with checks and hides", async () => {
  const clip = "https://video.example/clip.webm";
  media({ src: clip, streamed: false, direct: true });
  fromPage({ op: "hide" });
  media({ src: "https://video.example/intro.wmv", streamed: false, direct: true });
  assert.deepEqual(await sentToHost(), [["offer", clip, "Watch: a clip"], ["hide"], ["check", page]]);
  fromPage({ op: "check", page, markup: "<a href=\"/a.zip\">a</a>", x: 10, y: 10 });
  assert.deepEqual(await sentToHost(), [["hide"], ["check", page]]);
});

test("switched off: the offer goes at once and no other comes; elements out of shape are dropped", async () => {
  const clip = "https://video.example/clip.webm";
  media({ src: clip, streamed: false });
  // The check of the story before is taken away first.
  assert.deepEqual(await sentToHost(), [["hide"], ["offer", clip, "Watch: a clip"]]);
  for (const listener of onChanged.listeners) listener({ mediaOffers: { newValue: false } }, "local");
  media({ src: clip, streamed: false });
  assert.deepEqual(await sentToHost(), [["hide"]]);
  for (const listener of onChanged.listeners) listener({ mediaOffers: { newValue: true } }, "local");
  for (const bad of [{ direct: "yes" }, { src: 5 }, { page: "" }, { title: "x".repeat(1001) }, { fullscreen: null },
    { attachedAt: -1 }, { attachedAt: "now" }, { streamedCount: 1.5 }, { streamedCount: undefined }])
    media({ src: clip, streamed: false, ...bad });
  fromPage({ op: "media", page, markup: "", src: clip }, 0, { id: "other@example.com", tab: kTab, frameId: 0 });
  assert.deepEqual(await sentToHost(), []);
});

test("the decision log says once what a media offer named, and why", async () => {
  decisions.clear();
  const clip = "https://video.example/talk.webm";
  for (let pass = 0; pass < 2; ++pass) {
    media({ src: clip, streamed: false, direct: true });
    fromPage({ op: "hide" });
  }
  await sentToHost();
  assert.deepEqual(decisions.entries().map(({ url, verdict, reason }) => [url, verdict, reason]),
    [[clip, "offered", "mediaOfferedFile"]]);
});
