// The background's capture path under node, with a stand-in extension API
// of a browser whose downloads can be held (as Chromium's): what it does
// with the browser's download for each answer of the server and the host.
// Nothing is cancelled unless the host said the manager took it; every other
// way, the held download is resumed.
import { test } from "node:test";
import assert from "node:assert/strict";

const kOwnId = "browser-helper@kestrix.net";
const kPage = "https://www.example.com/downloads.html";

function listenerList() {
  const listeners = [];
  return { listeners, addListener: (listener) => listeners.push(listener) };
}

const calls = [];  // [call, id] of the downloads API
const items = new Map();
const onCreated = listenerList();
const downloadChanged = listenerList();
const portMessages = listenerList();
const portDisconnect = listenerList();
let hostAnswer = null;  // (request) -> answer, or null for none
let probeAnswer = null;  // (url, init) -> {status, headers} or a thrown error
const probes = [];

globalThis.fetch = async (url, init) => {
  probes.push({ url, credentials: init.credentials, range: init.headers.Range });
  const answer = probeAnswer(url, init);
  return { status: answer.status, headers: new Headers(answer.headers ?? {}) };
};

function change(id, fields) {
  Object.assign(items.get(id), fields);
}

globalThis.browser = {
  runtime: {
    id: kOwnId,
    onMessage: listenerList(),
    getURL: (path) => "chrome-extension://own/" + path,
    getManifest: () => ({ permissions: ["downloads", "webRequest"] }),
    connectNative: () => ({
      onMessage: portMessages,
      onDisconnect: portDisconnect,
      postMessage: (request) => {
        const answer = hostAnswer && hostAnswer(request);
        if (answer) setImmediate(() => portMessages.listeners.forEach((l) => l({ id: request.id, ...answer })));
      },
    }),
  },
  downloads: {
    onCreated,
    onChanged: downloadChanged,
    pause: async (id) => {
      calls.push(["pause", id]);
      change(id, { paused: true });
    },
    resume: async (id) => {
      calls.push(["resume", id]);
      change(id, { paused: false });
    },
    cancel: async (id) => {
      calls.push(["cancel", id]);
      change(id, { state: "interrupted", paused: false });
    },
    erase: async ({ id }) => {
      calls.push(["erase", id]);
      items.delete(id);
    },
    removeFile: async (id) => calls.push(["removeFile", id]),
    search: async ({ id }) => (items.has(id) ? [{ ...items.get(id) }] : []),
  },
  webRequest: {
    onBeforeRequest: listenerList(),
    onBeforeRedirect: listenerList(),
    onCompleted: listenerList(),
    onErrorOccurred: listenerList(),
  },
  storage: { local: { get: async () => ({}) }, onChanged: listenerList() },
  i18n: { getMessage: (name, substitutions) => [name, ...substitutions].join(" ") },
  browserAction: { setBadgeText() {}, setBadgeBackgroundColor() {}, setTitle() {} },
};

const { startCapture } = await import("../../ext/background/capture.js");
const { decisions } = await import("../../ext/background/decisions.js");
const { connect } = await import("../../ext/background/nativePort.js");
startCapture();
connect();

let nextId = 1;

// One download created by the browser (named a moment later, as Chromium
// does, when named is given); resolves with the API calls on it and the
// decision logged, once the decision is made.
async function download(fields = {}, named = "") {
  const id = nextId++;
  const item = {
    id, url: "https://files.example.com/a" + id + ".zip", referrer: kPage, filename: "/dl/a" + id + ".zip",
    mime: "application/zip", totalBytes: 5000, incognito: false, state: "in_progress", paused: false, ...fields,
  };
  items.set(id, { ...item });
  const logged = decisions.entries().length;
  onCreated.listeners.forEach((l) => l(item));
  if (named) setImmediate(() => downloadChanged.listeners.forEach((l) => l({ id, filename: { current: named } })));
  const decision = await new Promise((resolve) => {
    const poll = setInterval(() => {
      if (decisions.entries().length > logged) {
        clearInterval(poll);
        resolve(decisions.entries().at(-1));
      }
    }, 5);
  });
  await new Promise((resolve) => setTimeout(resolve, 20));
  return { calls: calls.filter(([, on]) => on === id).map(([call]) => call), decision };
}

const kFile = () => ({ status: 206, headers: { "content-type": "application/zip", "content-range": "bytes 0-0/5000" } });
const kTaken = () => ({ ok: true, queued: 1, leftOut: 0, handedOver: true });

test("taken: the probe finds the file and the host says the manager has it: cancelled, then erased", async () => {
  probeAnswer = kFile;
  const handedOver = [];
  hostAnswer = (request) => {
    handedOver.push(request);
    return kTaken();
  };
  const { calls: done, decision } = await download();
  assert.deepEqual(done, ["pause", "cancel", "erase"]);
  assert.equal(decision.verdict, "handedOver");
  assert.deepEqual(handedOver.map(({ op, page, links, commit }) => ({ op, page, links, commit })),
    [{ op: "addTasks", page: kPage, links: [{ url: "https://files.example.com/a1.zip", comment: "a1.zip" }], commit: true }]);
  assert.deepEqual(probes.at(-1), { url: "https://files.example.com/a1.zip", credentials: "omit", range: "bytes=0-0" });
});

test("kept: every other answer resumes the held download, and nothing is cancelled", async () => {
  const cases = [
    // [what, probe, host answer, reason the log gives]
    ["403 without the session", () => ({ status: 403 }), kTaken, "keptProbeStatus 403"],
    ["a login page", () => ({ status: 200, headers: { "content-type": "text/html" } }), kTaken, "keptProbePage"],
    ["another length", () => ({ status: 206, headers: { "content-range": "bytes 0-0/99" } }), kTaken, "keptProbeLength 99 5000"],
    ["a network error", () => {
      throw new TypeError("NetworkError");
    }, kTaken, "keptProbeFailed"],
    ["handedOver false", kFile, () => ({ ok: true, queued: 0, leftOut: 1, handedOver: false }), "keptNotHandedOver"],
    ["an error answer", kFile, () => ({ ok: false, error: "no agent" }), "keptHostError no agent"],
    ["an answer without handedOver", kFile, () => ({ ok: true, queued: 1, leftOut: 0 }), "keptNotHandedOver"],
  ];
  for (const [what, probe, answer, reason] of cases) {
    probeAnswer = probe;
    hostAnswer = answer;
    const { calls: done, decision } = await download();
    assert.deepEqual(done, ["pause", "resume"], what);
    assert.deepEqual([decision.verdict, decision.reason], ["kept", reason], what);
  }
});

test("kept at once, never held: the rules leave it out", async () => {
  probeAnswer = kFile;
  hostAnswer = kTaken;
  const cases = [
    [{ url: "blob:https://www.example.com/5e1d" }, "keptNotNetwork"],
    [{ incognito: true }, "keptPrivate"],
    [{ byExtensionId: kOwnId }, "keptOwnDownload"],
  ];
  for (const [fields, reason] of cases) {
    const { calls: done, decision } = await download(fields);
    assert.deepEqual(done, [], reason);
    assert.deepEqual([decision.verdict, decision.reason], ["kept", reason]);
  }
  // Where the name comes later, the download is held for it and goes on.
  const { calls: done, decision } = await download({ filename: "" }, "/dl/notes.TXT");
  assert.deepEqual(done, ["pause", "resume"]);
  assert.deepEqual([decision.verdict, decision.reason], ["kept", "keptType notes.TXT"]);
});

test("a download that finished meanwhile stays and is not handed over", async () => {
  hostAnswer = () => assert.fail("handed over");
  probeAnswer = (url) => {
    const id = Number(/a(\d+)\.zip$/.exec(url)[1]);
    change(id, { state: "complete", paused: false });
    return kFile();
  };
  const { calls: done, decision } = await download();
  assert.deepEqual(done, ["pause"]);
  assert.deepEqual([decision.verdict, decision.reason], ["kept", "keptFinished"]);
});

test("no answer from the host within its time: the download goes on", async () => {
  probeAnswer = kFile;
  hostAnswer = () => null;
  const { calls: done, decision } = await download();
  assert.deepEqual(done, ["pause", "resume"]);
  assert.deepEqual([decision.verdict, decision.reason], ["kept", "keptNoAnswer 3"]);
});
