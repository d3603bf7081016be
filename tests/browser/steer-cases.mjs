// The extension's own pages in a real browser: the popup's state line with
// the host up and with it missing, the popup's site switch (at once, that
// site only, kept over a restart), the link picker (filter, Shift range, the
// chosen links in the agent's journal), and the texts in another UI language.
// The popup is opened as a tab at its extension address; it then speaks for
// the tab that was active before it. Runs after the browser's main cases, in
// the same profile, starting and closing the browser itself.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { appendFileSync, existsSync, readFileSync, renameSync } from "node:fs";
import { join } from "node:path";
import * as h from "../../tools/browser/harness.mjs";
import { chromiumExtensionId } from "../../tools/browser/build-ext.mjs";

const kDelayMs = 300;
const kLateMs = 2500;
const kStartMs = 90 * 1000;
const kPage = "/downloads.html";
const kOtherPage = "/other-site.html";
const kLinksPage = "/many-links.html";
const kFirefoxUuid = "0f6b8d2e-4c1a-4e0b-9a57-3d2c1b7e9f40";

function messages(locale) {
  return JSON.parse(readFileSync(join(h.kTop, "ext", "_locales", locale, "messages.json"), "utf8"));
}

// A message's text with its placeholders filled in order.
function filled(locale, name, ...values) {
  const { message, placeholders = {} } = messages(locale)[name];
  return message.replace(/\$(\w+)\$/g, (whole, placeholder) => {
    const content = placeholders[placeholder.toLowerCase()]?.content ?? whole;
    return String(values[Number(content.slice(1)) - 1]);
  });
}

function extensionPage(path) {
  return h.kBrowser === "chromium"
    ? "chrome-extension://" + chromiumExtensionId() + "/" + path
    : "moz-extension://" + kFirefoxUuid + "/" + path;
}

function hostManifest() {
  return h.kBrowser === "chromium"
    ? join(h.Env("KX_PROFILE"), "NativeMessagingHosts", "net.kestrix.bridge.json")
    : join(h.Env("KX_BROWSER_HOME"), ".mozilla", "native-messaging-hosts", "net.kestrix.bridge.json");
}

export function SteerCases(name) {
  assert.equal(h.kBrowser, name, "this run was prepared for " + h.kBrowser);
  let site;
  let browser = null;
  let bar;

  function Spot(path, spot) {
    const report = site.Report(path);
    assert.ok(report && report.spots[spot], "no layout of " + spot + " from " + path);
    return report.spots[spot];
  }

  async function Start(path, extraArgs = []) {
    site.Forget(path);
    browser = h.kBrowser === "chromium" ? await h.StartChromium(site.Url(path), extraArgs) : await h.StartFirefox(site.Url(path));
    await site.NextReport(path, 0, kStartMs);
  }

  async function Stop() {
    if (!browser) return;
    await h.CloseBrowser();
    const exited = await Promise.race([browser.exited, h.Sleep(30000).then(() => null)]);
    if (!exited) {
      browser.child.kill("SIGTERM");
      await browser.exited;
    }
    browser = null;
    const profile = h.Env("KX_PROFILE");
    await h.WaitFor("the browser's processes to end", () => h.ProcessesNaming(profile).length === 0, 20000, 100);
    await h.WaitFor("the bridge to end", () => h.BridgeProcesses().length === 0, 20000, 100);
  }

  // Types an address into a tab: a new one, or the current one.
  async function Open(url, newTab) {
    if (newTab) await h.Xdotool("key", "ctrl+t");
    await h.Sleep(400);
    await h.Xdotool("key", "ctrl+l");
    await h.Sleep(150);
    await h.Xdotool("type", "--delay", "5", url);
    await h.Xdotool("key", "Return");
  }

  async function WaitForTitle(what, title, timeoutMs = 15000) {
    return h.WaitFor(what + " (title \"" + title + "\")", async () => {
      return (await h.BrowserWindowTitles()).find((shown) => shown.startsWith(title)) ?? null;
    }, timeoutMs, 50).catch(async (error) => {
      throw new Error(error.message + "; the windows' titles are " + JSON.stringify(await h.BrowserWindowTitles()));
    });
  }

  async function OpenPopup() {
    await Open(extensionPage("popup/popup.html"), true);
  }

  // Flips the popup's first switch (the button on the site of the tab before
  // it): a click on the state line (the popup's second line, the same place
  // in both browsers' tabs) gives the page the keyboard and starts Tab there,
  // Tab goes to the switch, Space flips it.
  async function FlipSiteSwitch() {
    await h.Sleep(500);
    await h.MoveTo({ x: 300, y: 135 });
    await h.Xdotool("click", "1");
    await h.Sleep(200);
    await h.Xdotool("key", "Tab");
    await h.Sleep(100);
    await h.Xdotool("key", "space");
    await h.Sleep(300);
  }

  async function OpenSitePage(path, host) {
    site.Forget(path.split("?")[0]);
    await Open("http://" + host + ":" + site.port + path, false);
    await site.NextReport(path.split("?")[0], 0, 20000);
  }

  async function BarFor(path, spot, timeoutMs = kDelayMs + kLateMs) {
    await h.MoveTo(h.Centre(Spot(path, "plain")));
    await h.WaitForNoBar(bar, kLateMs);
    await h.MoveTo(h.Centre(Spot(path, spot)));
    return h.WaitForBar(bar, timeoutMs);
  }

  function HandOffSince(mark) {
    return h.ReadJournal().slice(mark).filter((entry) => entry.name === "QueueTask" || entry.name.endsWith("Batch"));
  }

  before(async () => {
    bar = h.BarBitmap();
    site = await h.StartSite();
  });

  after(async () => {
    if (browser && browser.child.exitCode === null && browser.child.signalCode === null) {
      browser.child.kill("SIGTERM");
      await browser.exited;
    }
    const hidden = hostManifest() + ".away";
    if (existsSync(hidden)) renameSync(hidden, hostManifest());
    if (site) await site.Close();
  });

  test("with the host not registered the popup says so and what to do", async () => {
    renameSync(hostManifest(), hostManifest() + ".away");
    try {
      await Start(kPage);
      await OpenPopup();
      await WaitForTitle("the popup's fault", filled("en", "popupTitle", filled("en", "stateNotRegistered")), 30000);
      await Stop();
    } finally {
      renameSync(hostManifest() + ".away", hostManifest());
    }
  }, { timeout: 3 * kStartMs });

  test("with the host up the popup says working", async () => {
    await Start(kPage);
    assert.ok(await BarFor(kPage, "setup", kStartMs), "no bar at all: is the bridge running?");
    await OpenPopup();
    await WaitForTitle("the popup's state", filled("en", "popupTitle", filled("en", "stateWorking")), 30000);
  }, { timeout: 3 * kStartMs });

  test("the popup's switch turns the button off on this site only, at once, and it stays off after a restart", async () => {
    await FlipSiteSwitch();
    await h.Xdotool("key", "ctrl+w");
    await h.Sleep(500);
    assert.equal(await BarFor(kPage, "setup", kDelayMs + 1500), null, "a bar on the site turned off");

    await OpenSitePage(kOtherPage, "other.example.com");
    assert.ok(await BarFor(kOtherPage, "setup"), "no bar on another site");

    await Stop();
    await Start(kPage);
    // The first check after a start waits for the bridge: give it time.
    assert.equal(await BarFor(kPage, "setup", 8000), null, "a bar on the site turned off, after a restart");
    await OpenSitePage(kOtherPage, "other.example.com");
    assert.ok(await BarFor(kOtherPage, "setup", kStartMs), "no bar on another site after a restart");

    // On again, from the popup.
    await OpenSitePage(kPage, h.kSiteHost);
    await OpenPopup();
    await WaitForTitle("the popup", filled("en", "popupTitle", filled("en", "stateWorking")), 30000);
    await FlipSiteSwitch();
    await h.Xdotool("key", "ctrl+w");
    await h.Sleep(500);
    assert.ok(await BarFor(kPage, "setup"), "no bar once the site is on again");
  }, { timeout: 4 * kStartMs });

  test("the link picker: the filter narrows it, Shift ranges choose, \"Download N links\" hands over exactly those", async () => {
    await OpenSitePage(kLinksPage + "?n=100", h.kSiteHost);
    const mark = h.ReadJournal().length;
    const plain = Spot(kLinksPage, "plain");
    await h.MoveTo({ x: plain.x + plain.width - 60, y: plain.y + plain.height - 40 });
    await h.Xdotool("click", "1");
    await h.Sleep(200);
    await h.Xdotool("click", "3");
    await h.Sleep(700);
    await h.Xdotool("key", "d");
    // 100 links, the duplicate and the mail link left out, all chosen.
    await WaitForTitle("the picker", filled("en", "pickerTitle", 100, 100));
    // A new tab's keyboard may still be the address bar's for a moment.
    await h.Sleep(300);
    await h.Xdotool("type", "--delay", "20", "*.zip");
    await WaitForTitle("the filtered picker", filled("en", "pickerTitle", 10, 10));
    // Row 0 off, Shift range to row 5 off; row 2 on, Shift range to row 4 on.
    const keys = ["Down", "space", "Down", "Down", "Down", "Down", "Down", "shift+space",
      "Up", "Up", "Up", "space", "Down", "Down", "shift+space"];
    for (const key of keys) {
      await h.Xdotool("key", key);
      await h.Sleep(60);
    }
    await WaitForTitle("the chosen rows", filled("en", "pickerTitle", 7, 10));
    await h.Xdotool("key", "Return");
    await h.WaitFor("the picker's hand-off in the agent's journal", () => HandOffSince(mark).some((e) => e.name.endsWith("Batch")), 10000);
    await h.Sleep(200);
    const page = site.Url(kLinksPage + "?n=100");
    assert.deepEqual(
      HandOffSince(mark).map((e) => (e.name === "QueueTask" ? [e.name, e.url, e.comment, e.page] : [e.name, e.commit])),
      [
        ...[20, 30, 40, 60, 70, 80, 90].map((i) => ["QueueTask", site.Url("/files/file-" + i + ".zip"), "File " + i, page]),
        ["CommitBatch", "0"],
      ],
    );
  }, { timeout: 60000 });

  if (h.kBrowser === "chromium") test("started in Japanese (--lang=ja), the extension speaks Japanese", async () => {
    await Stop();
    await Start(kPage, ["--lang=ja"]);
    assert.ok(await BarFor(kPage, "setup", kStartMs), "no bar at all: is the bridge running?");
    await OpenPopup();
    await WaitForTitle("the popup in Japanese", filled("ja", "popupTitle", filled("ja", "stateWorking")), 30000);
    await h.Xdotool("key", "ctrl+w");
    await h.Sleep(500);
    // The page's menu, for the record: the entry in Japanese.
    const plain = Spot(kPage, "plain");
    await h.MoveTo({ x: plain.x + plain.width - 40, y: plain.y + Math.floor(plain.height / 2) });
    await h.Xdotool("click", "3");
    await h.Sleep(900);
    await h.SavePng(join(h.Env("KX_PROFILE"), "..", "menu-ja.png"));
    await h.Xdotool("key", "Escape");
  }, { timeout: 3 * kStartMs });

  // Firefox ESR here has no Japanese language pack (Debian's firefox-esr-l10n-ja
  // is not installed): asked for Japanese, Firefox stays in English, and so
  // does the extension, whole.
  if (h.kBrowser === "firefox") test("asked for Japanese without its language pack, Firefox and the extension stay in English", async () => {
    await Stop();
    appendFileSync(join(h.Env("KX_PROFILE"), "user.js"), "user_pref(\"intl.locale.requested\", \"ja\");\n");
    await Start(kPage);
    assert.ok(await BarFor(kPage, "setup", kStartMs), "no bar at all: is the bridge running?");
    await OpenPopup();
    await WaitForTitle("the popup in English", filled("en", "popupTitle", filled("en", "stateWorking")), 30000);
    await h.Xdotool("key", "ctrl+w");
    await h.Sleep(500);
  }, { timeout: 3 * kStartMs });

  test("closing the browser ends the bridge", async () => {
    await Stop();
  }, { timeout: 60000 });
}
