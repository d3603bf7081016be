// The frames' ports under node, with a stand-in extension API: a frame's
// messages reach the button's path in order, ports not of our own content
// scripts are let go, and once the bridge says it keeps a timing log every
// frame is told, and each check to the bridge carries the frame's times, the
// background's and when the last answer came.
import { test } from "node:test";
import assert from "node:assert/strict";

const kOwnId = "browser-helper@kestrix.net";

function listenerList() {
  const listeners = [];
  return { listeners, addListener: (listener) => listeners.push(listener) };
}

const posted = [];
const hostPort = { onMessage: listenerList(), onDisconnect: listenerList(), postMessage: (m) => posted.push(m) };
const onConnect = listenerList();
globalThis.browser = {
  runtime: { id: kOwnId, onMessage: listenerList(), onConnect, connectNative: () => hostPort },
  tabs: { onActivated: listenerList() },
  storage: { local: { get: () => Promise.resolve({}) }, onChanged: listenerList() },
  i18n: { getMessage: (name) => name },
  browserAction: { setBadgeText() {}, setBadgeBackgroundColor() {}, setTitle() {} },
};

const { startFramePorts } = await import("../../ext/background/framePorts.js");
const { startOffers } = await import("../../ext/background/offers.js");
const { connect } = await import("../../ext/background/nativePort.js");
const { settingsReady } = await import("../../ext/background/settingsStore.js");
startFramePorts();
startOffers();
connect();
await settingsReady();

// A content script's port as the background sees it.
function framePort(sender, name = "frame") {
  const port = {
    name,
    sender,
    told: [],
    disconnected: false,
    onMessage: listenerList(),
    onDisconnect: listenerList(),
    postMessage: (message) => port.told.push(message),
    disconnect: () => {
      port.disconnected = true;
    },
    send(message) {
      for (const listener of port.onMessage.listeners) listener(message);
    },
  };
  for (const listener of onConnect.listeners) listener(port);
  return port;
}

async function sentToHost() {
  await new Promise((resolve) => setImmediate(resolve));
  return posted.splice(0);
}

function answer(message) {
  for (const listener of hostPort.onMessage.listeners) listener(message);
}

const kCheck = { op: "check", page: "https://example.com/", markup: "<a href=\"https://example.com/a.zip\">a</a>" };

test("a frame's messages reach the host in order; other ports are let go", async () => {
  const frame = framePort({ id: kOwnId, tab: { id: 3 }, frameId: 0 });
  frame.send(kCheck);
  frame.send({ op: "hide" });
  frame.send(null);
  const ops = (await sentToHost()).map((m) => [m.op, m.page, m.timing]);
  assert.deepEqual(ops, [["check", kCheck.page, undefined], ["hide", undefined, undefined]]);
  for (const sender of [{ id: "other@example.com", tab: { id: 3 } }, { id: kOwnId }]) {
    const stranger = framePort(sender);
    assert.equal(stranger.disconnected, true, JSON.stringify(sender));
    stranger.send(kCheck);
  }
  const other = framePort({ id: kOwnId, tab: { id: 3 } }, "other");
  assert.equal(other.disconnected, false, "a port of another name is not this module's");
  assert.deepEqual(await sentToHost(), []);
});

test("once the bridge keeps a timing log, frames are told and checks carry their times", async () => {
  const early = framePort({ id: kOwnId, tab: { id: 4 } });
  early.send(kCheck);
  const [first] = await sentToHost();
  answer({ id: first.id, ok: true, timing: true });
  assert.deepEqual(early.told, [{ op: "timing" }]);
  const late = framePort({ id: kOwnId, tab: { id: 5 } });
  assert.deepEqual(late.told, [{ op: "timing" }], "a frame that comes later is told at once");

  const stamps = { event: 1000.5, content: 1000.75, posted: 1001 };
  late.send({ ...kCheck, timing: stamps });
  const [timed] = await sentToHost();
  const times = JSON.parse(timed.timing);
  assert.deepEqual({ event: times.event, content: times.content, posted: times.posted }, stamps);
  assert.ok(times.received <= times.sent, timed.timing);
  assert.ok(Math.abs(times.sent - Date.now()) < 1000, "wall-clock milliseconds");
  assert.equal(times.lastAnswer, null, "no timed check was answered yet");
  answer({ id: timed.id, ok: true, timing: true });
  late.send({ ...kCheck, timing: { event: "x" } });
  const [next] = await sentToHost();
  const nextTimes = JSON.parse(next.timing);
  assert.equal(nextTimes.event, null, "a time that is no number is left out");
  assert.equal(nextTimes.lastAnswer.id, timed.id);
  assert.ok(nextTimes.lastAnswer.at >= times.sent && nextTimes.lastAnswer.at <= nextTimes.sent);
  late.send({ op: "hide" });
  const [hide] = await sentToHost();
  assert.equal(hide.timing, undefined, "only checks carry times");
});
