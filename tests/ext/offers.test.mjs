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
const { posted, onMessage, onChanged } = standInBrowser(storageRead);

const { startOffers } = await import("../../ext/background/offers.js");
const { connect } = await import("../../ext/background/nativePort.js");
const { getSettings, settingsReady } = await import("../../ext/background/settingsStore.js");
startOffers();
connect();

function fromPage(message, sender = { id: kOwnId, tab: kTab }) {
  for (const listener of onMessage.listeners) listener(message, sender);
}

function check(page) {
  fromPage({ op: "check", page, markup: "<a href=\"" + page + "file.zip\">file</a>" });
}

function changeStorage(changes) {
  for (const listener of onChanged.listeners) listener(changes, "local");
}

// What reached the host since the last call: [op, page] pairs.
async function sentToHost() {
  await settingsReady();
  await new Promise((resolve) => setImmediate(resolve));
  const sent = posted.splice(0).map((message) => (message.op === "check" ? ["check", message.page] : [message.op]));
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
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/a"], ["hide"]]);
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
  assert.deepEqual(await sentToHost(), [["check", "https://example.com/"], ["hide"]]);
  const cases = [
    [{ op: "check", page: "https://example.com/", markup: "<a>" }, { id: "other@example.com", tab: kTab }],
    [{ op: "check", page: "https://example.com/", markup: "<a>" }, { id: kOwnId }],
    [{ op: "check", page: "https://example.com/", markup: 5 }],
    [{ op: "check", page: "", markup: "<a>" }],
    [{ op: "check", page: "https://example.com/" + "x".repeat(64 * 1024), markup: "<a>" }],
    [{ op: "check", page: "https://example.com/", markup: "x".repeat(1024 * 1024 + 1) }],
    [{ op: "addTasks", page: "https://example.com/", links: [] }],
    ["check"],
    [null],
  ];
  for (const [message, sender] of cases) fromPage(message, sender);
  assert.deepEqual(await sentToHost(), []);
});
