// The content scripts' shared object: the message names agree with the
// background's, and only the extension's own messages are answered.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { runInNewContext } from "node:vm";
import { kOps } from "../../ext/lib/messages.js";

const kBase = readFileSync(new URL("../../ext/content/base.js", import.meta.url), "utf8");
const kOwnId = "browser-helper@kestrix.net";

// base.js run as the browser runs it, with a stand-in extension API.
function loadBase() {
  const listeners = [];
  const sent = [];
  const browser = {
    runtime: {
      id: kOwnId,
      onMessage: { addListener: (listener) => listeners.push(listener) },
      sendMessage: (message) => {
        sent.push(message);
        return Promise.resolve();
      },
    },
  };
  const context = { browser };
  context.globalThis = context;
  runInNewContext(kBase, context);
  return { kestrix: context.kestrix, listeners, sent };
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

test("post sends until the extension is gone, then nothing more", () => {
  const { kestrix, sent } = loadBase();
  kestrix.post({ op: kOps.hide });
  assert.deepEqual(sent, [{ op: kOps.hide }]);
  let hooked = 0;
  kestrix.onDetach(() => hooked++);
  kestrix.api.runtime.sendMessage = () => {
    throw new Error("Extension context invalidated.");
  };
  kestrix.post({ op: kOps.hide });
  kestrix.post({ op: kOps.hide });
  assert.equal(hooked, 1);
});
