// The content scripts' shared object: the message names agree with the
// background's, and only the extension's own messages are answered.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { runInNewContext } from "node:vm";
import { kOps, kFramePort } from "../../ext/lib/messages.js";
import { isDownloadableUrl } from "../../ext/lib/downloadableUrl.js";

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

test("the content scripts name the messages and the downloadable URLs as the background does", () => {
  const { kestrix } = loadBase();
  assert.deepEqual({ ...kestrix.kOps }, { ...kOps });
  for (const url of ["http://a/x.zip", "HTTPS://a/", "ftp://a/b", "file://server/share/x.exe", "javascript:x", "blob:http://a/1",
    "data:,x", " http://a/", ""])
    assert.equal(kestrix.isDownloadableUrl(url), isDownloadableUrl(url), url);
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

test("run again in the same frame, the shared object serves on; one left by a reloaded extension is replaced", () => {
  const { kestrix, listeners } = loadBase();
  const context = { browser: kestrix.api, kestrix };
  context.globalThis = context;
  runInNewContext(kBase, context);
  assert.equal(context.kestrix, kestrix);
  assert.equal(kestrix.firstRun("pointer"), true);
  assert.equal(context.kestrix.firstRun("pointer"), false);
  assert.equal(kestrix.firstRun("links"), true);

  let detached = 0;
  kestrix.onDetach(() => detached++);
  kestrix.api.runtime.onMessage.removeListener = (listener) => listeners.splice(listeners.indexOf(listener), 1);
  const id = kestrix.api.runtime.id;
  kestrix.api.runtime.id = undefined;  // as an orphan's API says
  const fresh = { browser: { runtime: { id, onMessage: { addListener: (listener) => listeners.push(listener) } } }, kestrix };
  fresh.globalThis = fresh;
  runInNewContext(kBase, fresh);
  assert.notEqual(fresh.kestrix, kestrix);
  assert.equal(detached, 1);
  assert.equal(listeners.length, 1, "the orphan's message listener stays");
  assert.equal(fresh.kestrix.firstRun("pointer"), true);
});

test("the page sent is the frame's URL without its fragment; an about:blank or srcdoc frame's is its maker's", () => {
  const { kestrix } = loadBase();
  const crossOrigin = { get document() { throw new Error("SecurityError"); } };
  const view = (url, parent = null, opener = null) => {
    const self = { document: { URL: url }, opener };
    self.parent = parent ?? self;
    return self;
  };
  const top = view("http://www.example.com/downloads.html#@$@#1#@$@#http://evil.example/x.exe#@$@#A file");
  const cases = [
    // [the frame's window, the page]
    [top, "http://www.example.com/downloads.html"],
    [view("https://example.com/a?b=c"), "https://example.com/a?b=c"],
    [view("about:blank", top), "http://www.example.com/downloads.html"],
    [view("about:srcdoc", view("about:blank", top)), "http://www.example.com/downloads.html"],
    [view("about:blank#x", null, view("http://opener.example/p#q")), "http://opener.example/p"],
    [view("about:blank", crossOrigin), "about:blank"],
    [view("about:blank"), "about:blank"],
    [view("about:config", top), "about:config"],
  ];
  for (const [frame, page] of cases) {
    const context = { browser: kestrix.api, window: frame, document: frame.document };
    context.globalThis = context;
    runInNewContext(kBase, context);
    assert.equal(context.kestrix.pageUrl(), page, frame.document.URL);
  }
});
