// The background's button path under node, with a stand-in extension API:
// checks and hides reach the host in the order they came, the settings are
// read before the first one, and the button switches take effect at once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { kOwnId, standInBrowser } from "./standInApi.mjs";

const kTab = { id: 7 };

// What the background sees of the browser, and what it did with it.
let releaseStorage;
const storageRead = new Promise((resolve) => {
  releaseStorage = resolve;
});
const stand = standInBrowser(storageRead);
const { posted, onMessage, onChanged, onFocusChanged, toTabs } = stand;
const answerFromHost = (id, answer) => stand.answerFromHost(id, answer);

const { startOffers } = await import("../../ext/background/offers.js");
const { connect } = await import("../../ext/background/nativePort.js");
const { getSettings, settingsReady } = await import("../../ext/background/settingsStore.js");
startOffers();
connect();

function fromPage(message, sender = { id: kOwnId, tab: kTab }) {
  for (const listener of onMessage.listeners) listener(message, sender);
}

let pointerX = 0;

// A check from a pointer that moved since the last one.
function check(page) {
  fromPage({ op: "check", page, markup: "<a href=\"" + page + "file.zip\">file</a>", x: ++pointerX, y: 5 });
}

function changeStorage(changes) {
  for (const listener of onChanged.listeners) listener(changes, "local");
}

let lastSent = [];  // the messages themselves

// What reached the host since the last call: [op, page] pairs.
async function sentToHost() {
  await settingsReady();
  await new Promise((resolve) => setImmediate(resolve));
  lastSent = posted.splice(0);
  const sent = lastSent.map((message) => (message.op === "check" ? ["check", message.page] : [message.op]));
  return sent;
}

test("what comes before the settings are read waits for them, in its order", async () => {
  check("https://off.example.com/");
  fromPage({ op: "hide" });
  check("https://example.com/");
  assert.deepEqual(posted, [], "sent before the settings were read");
  releaseStorage({ buttonOffSites: ["off.example.com"], unrelated: 1 });
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/"]]);
  assert.deepEqual(getSettings().buttonOffSites, ["off.example.com"]);
});

test("a page whose host is off sends no check and takes the button away", async () => {
  check("https://example.com/a");
  check("https://off.example.com/b");
  check("https://OFF.example.com:8443/c");
  // Each check takes the button of the one before away first.
  assert.deepEqual(await sentToHost(), [["hide"], ["check", "https://example.com/a"], ["hide"]]);
});

test("turning the button off everywhere hides it at once; removing the setting brings it back", async () => {
  check("https://example.com/a");
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/a"]]);
  changeStorage({ buttonEverywhere: { oldValue: true, newValue: false } });
  check("https://example.com/b");
  assert.deepEqual(await sentToHost(), [["hide"]]);
  changeStorage({ buttonEverywhere: { oldValue: false } });
  assert.equal(getSettings().buttonEverywhere, true);
  // Another storage area, and a setting stored in a form it cannot take, change nothing.
  for (const listener of onChanged.listeners) listener({ buttonEverywhere: { newValue: false } }, "sync");
  changeStorage({ buttonEverywhere: { newValue: "no" } });
  assert.equal(getSettings().buttonEverywhere, true);
  check("https://example.com/c");
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/c"]]);
});

test("checks from elsewhere or out of shape are dropped", async () => {
  check("https://example.com/");
  fromPage({ op: "hide" });
  // A hide with no button out sends nothing.
  fromPage({ op: "hide" });
  assert.deepEqual(await sentToHost(), [["hide"], ["check", "https://example.com/"], ["hide"]]);
  const cases = [
    [{ op: "check", page: "https://example.com/", markup: "<a>", x: 1, y: 1 }, { id: "other@example.com", tab: kTab }],
    [{ op: "check", page: "https://example.com/", markup: "<a>", x: 1, y: 1 }, { id: kOwnId }],
    [{ op: "check", page: "https://example.com/", markup: 5 }],
    [{ op: "check", page: "", markup: "<a>" }],
    [{ op: "check", page: "https://example.com/" + "x".repeat(64 * 1024), markup: "<a>" }],
    [{ op: "check", page: "https://example.com/", markup: "x".repeat(1024 * 1024 + 1) }],
    [{ op: "check", page: "https://example.com/", markup: "<a>", x: "1", y: 2 }],
    [{ op: "addTasks", page: "https://example.com/", links: [] }],
    ["check"],
    [null],
  ];
  for (const [message, sender] of cases) fromPage(message, sender);
  assert.deepEqual(await sentToHost(), []);
});

test("each check takes the button of the one before away; one check at a time, the newest one waiting", async () => {
  stand.answerAtOnce = false;
  check("https://example.com/a");
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/a"]]);
  const [first] = lastSent;
  check("https://example.com/b");
  check("https://example.com/c");
  check("https://example.com/d");
  assert.deepEqual(await sentToHost(), [["hide"]]);
  answerFromHost(first.id);
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/d"]]);
  const [newest] = lastSent;
  // A hide drops a waiting check.
  check("https://example.com/e");
  fromPage({ op: "hide" });
  assert.deepEqual(await sentToHost(), [["hide"]]);
  answerFromHost(newest.id);
  assert.deepEqual(await sentToHost(), []);
  stand.answerAtOnce = true;
});

test("the page goes without its fragment", async () => {
  check("https://example.com/downloads.html#@$@#1#@$@#http://evil.example/payload.exe#@$@#A file#");
  fromPage({ op: "check", page: "https://example.com/#", markup: "<a href=\"https://example.com/a.zip\">a</a>", x: 0, y: 0 });
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/downloads.html"], ["hide"], ["check", "https://example.com/"]]);
});

test("a frame made anew under the resting pointer gets no offer at the point of the last one", async () => {
  const markup = "<a href=\"https://example.com/a.zip\">a</a>";
  fromPage({ op: "check", page: "https://example.com/", markup, x: 500, y: 300 });
  fromPage({ op: "check", page: "https://example.com/frame", markup, x: 500, y: 300, fresh: true });
  assert.deepEqual(await sentToHost(), [["hide"], ["check", "https://example.com/"], ["hide"]]);
  // A document that saw the pointer move may offer at the same point again.
  fromPage({ op: "check", page: "https://example.com/", markup, x: 500, y: 300 });
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/"]]);
  // Resting elsewhere, then a frame made anew at the old point.
  fromPage({ op: "hide", x: 400, y: 300 });
  fromPage({ op: "check", page: "https://example.com/frame", markup, x: 500, y: 300, fresh: true });
  assert.deepEqual(await sentToHost(), [["hide"], ["check", "https://example.com/frame"]]);
});

test("the browser losing the focus to another program asks the tab's frames to take the button away", async () => {
  fromPage({ op: "hide" });
  await sentToHost();
  for (const listener of onFocusChanged.listeners) await listener(-1);
  assert.deepEqual(toTabs, [], "asked with no button out");
  check("https://example.com/a");
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/a"]]);
  for (const listener of onFocusChanged.listeners) await listener(3);
  for (const listener of onFocusChanged.listeners) await listener(-1);
  // The frame the pointer is on hides; one where it is off the page (on the button) does not.
  assert.deepEqual(toTabs, [[kTab.id, { op: "focusLost" }]]);
  assert.deepEqual(await sentToHost(), []);
});
