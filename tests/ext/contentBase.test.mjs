// The content scripts' shared object: the message names agree with the
// background's, and only the extension's own messages are answered.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { runInNewContext } from "node:vm";
import { kOps, kFramePort } from "../../ext/lib/messages.js";

const kBase = readFileSync(new URL("../../ext/content/base.js", import.meta.url), "utf8");
const kOwnId = "browser-helper@kestrix.net";

// base.js run as the browser runs it, with a stand-in extension API whose
// ports record what was posted on them.
function loadBase() {
  const listeners = [];
  const sent = [];
  const ports = [];
  const browser = {
    runtime: {
      id: kOwnId,
      onMessage: { addListener: (listener) => listeners.push(listener) },
      connect: ({ name }) => {
        const port = {
          name,
          open: true,
          onMessage: [],
          onDisconnect: [],
          postMessage(message) {
            if (!port.open) throw new Error("Attempting to use a disconnected port object");
            sent.push(message);
          },
          close() {
            port.open = false;
            for (const listener of port.onDisconnect) listener(port);
          },
          tell(message) {
            for (const listener of port.onMessage) listener(message);
          },
        };
        port.onMessage.addListener = (listener) => port.onMessage.push(listener);
        port.onDisconnect.addListener = (listener) => port.onDisconnect.push(listener);
        ports.push(port);
        return port;
      },
    },
  };
  const context = { browser, performance };
  context.globalThis = context;
  runInNewContext(kBase, context);
  return { kestrix: context.kestrix, listeners, sent, ports };
}

test("the content scripts name the messages as the background does", () => {
  const { kestrix } = loadBase();
  assert.deepEqual({ ...kestrix.kOps }, { ...kOps });
});

test("an answerer answers its op, from the extension's own background only", () => {
  const { kestrix, listeners } = loadBase();
  assert.equal(listeners.length, 1);
  kestrix.answer(kOps.collectLinks, () => ({ links: [] }));
  const cases = [
    // [message, sender, answered]
    [{ op: kOps.collectLinks }, { id: kOwnId }, true],
    [{ op: kOps.collectLinks }, { id: "other@example.com" }, false],
    [{ op: kOps.collectLinks }, { id: kOwnId, tab: { id: 1 } }, false],
    [{ op: kOps.contextLink }, { id: kOwnId }, false],
    [null, { id: kOwnId }, false],
    ["collectLinks", { id: kOwnId }, false],
  ];
  for (const [message, sender, answered] of cases) {
    const answers = [];
    const kept = listeners[0](message, sender, (answer) => answers.push(answer));
    assert.equal(kept, false);
    assert.equal(answers.length, answered ? 1 : 0, JSON.stringify([message, sender]));
  }
});

test("post sends over the frame's one port, a new one when it went, until the extension is gone", () => {
  const { kestrix, sent, ports } = loadBase();
  assert.equal(ports.length, 1, "the port opens before the first post");
  assert.equal(ports[0].name, kFramePort);
  kestrix.post({ op: kOps.hide });
  kestrix.post({ op: kOps.hide, n: 2 });
  assert.deepEqual(sent, [{ op: kOps.hide }, { op: kOps.hide, n: 2 }]);
  assert.equal(ports.length, 1);
  // Closed with its disconnect seen, and closed before it was.
  ports[0].close();
  kestrix.post({ op: kOps.hide, n: 3 });
  ports[1].open = false;
  kestrix.post({ op: kOps.hide, n: 4 });
  assert.deepEqual(sent.slice(2), [{ op: kOps.hide, n: 3 }, { op: kOps.hide, n: 4 }]);
  assert.equal(ports.length, 3);
  let hooked = 0;
  kestrix.onDetach(() => hooked++);
  ports[2].open = false;
  kestrix.api.runtime.connect = () => {
    throw new Error("Extension context invalidated.");
  };
  kestrix.post({ op: kOps.hide });
  kestrix.post({ op: kOps.hide });
  assert.equal(hooked, 1);
  assert.equal(sent.length, 4);
});

test("checks carry their times only once the background says a benchmark is timing", () => {
  const { kestrix, ports } = loadBase();
  const event = { timeStamp: performance.now() };
  assert.equal(kestrix.timingStart(), 0);
  assert.deepEqual(kestrix.stamped({ op: kOps.check }, event, 0), { op: kOps.check });
  ports[0].tell({ op: "other" });
  assert.equal(kestrix.timingStart(), 0);
  ports[0].tell({ op: kOps.timing });
  const startedAt = kestrix.timingStart();
  const { timing } = kestrix.stamped({ op: kOps.check }, event, startedAt);
  assert.ok(timing.event <= timing.content && timing.content <= timing.posted, JSON.stringify(timing));
  assert.ok(Math.abs(timing.event - Date.now()) < 1000, "wall-clock milliseconds");
});
