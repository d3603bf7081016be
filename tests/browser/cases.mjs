// The component in a real browser, Firefox or Chromium: the extension
// reports what the pointer rests on, the bridge under Wine drives the DLL,
// the bar's pixels show on the screen and the stand-in agent journals what a
// click or a menu entry hands over. Each browser's test file runs these same
// cases; tools/test-browser prepares the display, the prefix with the sample
// install (Delay 300, solid bars) and the browser's profile. The cases run in
// order in one browser; the last one closes it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import * as h from "../../tools/browser/harness.mjs";

const kDelayMs = 300;  // the sample install's Delay
const kLateMs = 2500;  // how late a loaded machine may show or hide the bar
const kStartMs = 90 * 1000;
const kRuleOffset = { x: 12, y: 8 };  // ShowPosition of the sample rule for downloads
const kMediaOffset = { x: 5, y: 5 };
const kBarArrowWidth = 9;
const kPage = "/downloads.html";
const kFrame = "/frames/mirror.html";
// How long Chromium lets an extension's service worker idle before it stops it.
const kIdleWorkerMs = 30 * 1000;

// Registers every case for the browser that tools/browser-env prepared;
// name says which one the calling test file is for.
export function RealBrowserCases(name) {
  assert.equal(h.kBrowser, name, "this run was prepared for " + h.kBrowser);
  let site;
  let browser;
  let bar;
  let baseline;

  function Spot(path, name) {
    const report = site.Report(path);
    assert.ok(report && report.spots[name], "no layout of " + name + " from " + path);
    return report.spots[name];
  }

  function Plus(point, offset) {
    return { x: point.x + offset.x, y: point.y + offset.y };
  }

  // Puts the pointer on plain text and waits for the bar to be gone.
  async function RestOnPlainText() {
    await h.MoveTo(h.Centre(Spot(kPage, "plain")));
    assert.ok(await h.WaitForNoBar(bar, kLateMs), "the bar stays on plain text");
  }

  // Journal entries of the hand-off, after the first `mark` lines.
  function HandOffSince(mark) {
    return h.ReadJournal().slice(mark).filter((entry) => entry.name === "QueueTask" || entry.name.endsWith("Batch"));
  }

  async function ClickBarAndReadHandOff(at) {
    const mark = h.ReadJournal().length;
    const mainArea = { x: at.x + Math.floor((bar.width - kBarArrowWidth) / 2), y: at.y + Math.floor(bar.height / 2) };
    await h.MoveTo(mainArea);
    await h.Xdotool("click", "1");
    await h.WaitFor("the hand-off in the agent's journal", () => HandOffSince(mark).some((e) => e.name.endsWith("Batch")), 10000);
    await h.Sleep(200);
    return HandOffSince(mark);
  }

  before(async () => {
    bar = h.BarBitmap();
    baseline = new Set(h.WineProcesses(h.Env("WINEPREFIX")).map((p) => p.pid));
    site = await h.StartSite();
    browser = await h.StartBrowser(site.Url(kPage));
    await site.NextReport(kPage, 0, kStartMs);
    await site.NextReport(kFrame, 0, kStartMs);
    // The first bar also waits for the bridge to start under Wine.
    await h.MoveTo(h.Centre(Spot(kPage, "plain")));
    await h.MoveTo(h.Centre(Spot(kPage, "setup")));
    assert.ok(await h.WaitForBar(bar, kStartMs), "no bar at all: is the bridge running?");
    await RestOnPlainText();
  }, { timeout: 3 * kStartMs });

  after(async () => {
    if (browser && browser.child.exitCode === null && browser.child.signalCode === null) {
      browser.child.kill("SIGTERM");
      await browser.exited;
    }
    if (site) await site.Close();
  });

  const admitted = [
    {
      name: "a relative link",
      path: kPage,
      spot: "setup",
      url: (s) => s.Url("/files/Setup.exe"),
      comment: "Setup 2.0",
    },
    {
      // outerHTML writes the query's "&" as "&amp;": the component decodes it.
      name: "a link whose query and text hold \"&\"",
      path: kPage,
      spot: "query",
      url: (s) => s.Url("/files/Setup.exe?build=2&lang=en"),
      comment: "Setup & Help",
    },
    {
      name: "a link inside an iframe",
      path: kFrame,
      spot: "mirror",
      url: (s) => s.Url("/frames/Setup-2.0.msi"),
      comment: "Setup 2.0 (mirror, MSI)",
    },
  ];

  for (const row of admitted) {
    test(row.name + ": bar after the delay at the rule's offsets, kept on the way onto it, its click hands over that link", async (t) => {
      await RestOnPlainText();
      const pointer = h.Centre(Spot(row.path, row.spot));
      const start = performance.now();
      await h.MoveTo(pointer);
      const shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
      const seenAfter = performance.now() - start;
      assert.ok(shown, "no bar within " + (kDelayMs + kLateMs) + " ms");
      assert.ok(seenAfter >= kDelayMs - 2, "the bar came before the delay: " + seenAfter + " ms");
      t.diagnostic("bar seen " + Math.round(seenAfter) + " ms after the pointer came to rest (Delay " + kDelayMs + ")");
      assert.deepEqual({ x: shown.x, y: shown.y }, Plus(pointer, kRuleOffset), "the bar's top-left corner");

      // Onto the bar, the way a user goes: the pointer leaves the page.
      await h.MoveTo({ x: shown.x + 4, y: shown.y + 4 });
      await h.Sleep(kDelayMs + 300);
      assert.deepEqual(await h.BarShown(bar), { x: shown.x, y: shown.y }, "the bar went when the pointer came onto it");

      const handOff = await ClickBarAndReadHandOff(shown);
      assert.deepEqual(
        handOff.map((e) => (e.name === "QueueTask" ? [e.name, e.url, e.comment, e.page] : [e.name, e.commit])),
        [["QueueTask", row.url(site), row.comment, site.Url(row.path)], ["CommitBatch", "0"]],
      );
      assert.ok(await h.WaitForNoBar(bar, kLateMs), "the bar stays after its click");
    });
  }

  test("a link that no rule admits gives no bar", async () => {
    await RestOnPlainText();
    const mark = h.ReadJournal().length;
    await h.MoveTo(h.Centre(Spot(kPage, "ad")));
    const shown = await h.WaitForBar(bar, kDelayMs + 1000);
    assert.equal(shown, null, "a bar for the advertisement");
    assert.deepEqual(HandOffSince(mark), []);
  });

  const media = [
    { name: "a media element gives the bar at +5,+5 with its resolved URL", spot: "movie", url: "/downloads/media/intro.wmv" },
    // outerHTML writes the src's "&" as "&amp;": the component decodes it.
    { name: "a media element whose src holds \"&\" hands over the URL with \"&\"", spot: "trailer",
      url: "/downloads/media/trailer.wmv?from=5&to=9" },
  ];

  for (const row of media) {
    test(row.name, async () => {
      await RestOnPlainText();
      const pointer = h.Centre(Spot(kPage, row.spot));
      await h.MoveTo(pointer);
      const shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
      assert.ok(shown, "no bar for the " + row.spot);
      assert.deepEqual({ x: shown.x, y: shown.y }, Plus(pointer, kMediaOffset));
      const handOff = await ClickBarAndReadHandOff(shown);
      assert.deepEqual(
        handOff.map((e) => (e.name === "QueueTask" ? [e.name, e.url, e.comment, e.page] : [e.name, e.commit])),
        [["QueueTask", site.Url(row.url), "", site.Url(kPage)], ["CommitBatch", "0"]],
      );
    });
  }

  test("a key press takes the bar away, and the typed text reaches the page's field", async () => {
    await h.MoveTo(h.Centre(Spot(kPage, "field")));
    await h.Xdotool("click", "1");
    const before = site.Report(kPage).serial;
    await h.MoveTo(h.Centre(Spot(kPage, "setup")));
    assert.ok(await h.WaitForBar(bar, kDelayMs + kLateMs), "no bar for the link");
    await h.Xdotool("type", "--delay", "30", "kestrix");
    assert.ok(await h.WaitForNoBar(bar, kLateMs), "the bar stays after a key press");
    const typed = await h.WaitFor("the field's text", () => {
      const report = site.Report(kPage);
      return report.serial > before && report.field === "kestrix" ? report : null;
    }, kLateMs * 2);
    assert.equal(typed.field, "kestrix");
  });

  test("\"Download all links with Kestrix…\" opens the picker on the page's links, Enter hands them over", async () => {
    await RestOnPlainText();
    const mark = h.ReadJournal().length;
    const plain = Spot(kPage, "plain");
    // Right of the text: the page itself, no link.
    await h.MoveTo({ x: plain.x + plain.width - 40, y: plain.y + Math.floor(plain.height / 2) });
    await h.Xdotool("click", "3");
    await h.Sleep(700);
    // The entry is the page menu's only one that begins with a "D".
    await h.Xdotool("key", "d");
    // The picker lists the page's four links, all chosen (the frame's link is the frame's own).
    const picker = JSON.parse(readFileSync(join(h.kTop, "ext", "_locales", "en", "messages.json"), "utf8")).pickerTitle.message
      .replace("$CHOSEN$", "4").replace("$SHOWN$", "4");
    await h.WaitFor("the link picker", async () => (await h.BrowserWindowTitles()).some((title) => title.startsWith(picker)), 15000, 50);
    await h.Xdotool("key", "Return");
    await h.WaitFor("the menu's hand-off in the agent's journal", () => HandOffSince(mark).some((e) => e.name.endsWith("Batch")), 10000);
    await h.Sleep(200);
    assert.deepEqual(
      HandOffSince(mark).map((e) => (e.name === "QueueTask" ? [e.name, e.url, e.comment, e.page] : [e.name, e.commit])),
      [
        ["QueueTask", site.Url("/files/Setup.exe"), "Setup 2.0", site.Url(kPage)],
        ["QueueTask", "http://ads.example.net/banner/buy.html", "Buy now", site.Url(kPage)],
        ["QueueTask", site.Url("/files/All-in-one.zip"), "All-in-one.zip", site.Url(kPage)],
        ["QueueTask", site.Url("/files/Setup.exe?build=2&lang=en"), "Setup & Help", site.Url(kPage)],
        ["CommitBatch", "0"],
      ],
    );
  });

  test("scrolling takes the bar away", async () => {
    await RestOnPlainText();
    const pointer = h.Centre(Spot(kPage, "archive"));
    await h.MoveTo(pointer);
    assert.ok(await h.WaitForBar(bar, kDelayMs + kLateMs), "no bar for the archive link");
    const before = site.Report(kPage).serial;
    await h.Xdotool("click", "5");
    assert.ok(await h.WaitForNoBar(bar, kLateMs), "the bar stays while the page scrolls");
    const scrolled = await site.NextReport(kPage, before, kLateMs);
    assert.ok(scrolled.scrollY > 0, "the page did not scroll");
    // Nothing qualifies under the pointer now: the bar stays away.
    await h.Sleep(kDelayMs + 300);
    assert.equal(await h.BarShown(bar), null);
  });

  // Chromium stops an idle service worker after 30 s, but not while it holds
  // a native port: the same bridge serves on after a quiet spell. (Firefox's
  // background page is persistent: nothing to wait for there.)
  if (h.kBrowser === "chromium") test("the background keeps its port through a quiet spell", async () => {
    await RestOnPlainText();
    const bridges = h.BridgeProcesses().map((p) => p.pid);
    assert.ok(bridges.length > 0, "no bridge");
    await h.Sleep(kIdleWorkerMs + 5000);
    assert.deepEqual(h.BridgeProcesses().map((p) => p.pid), bridges, "the bridge was started again");
    const pointer = h.Centre(Spot(kPage, "archive"));
    await h.MoveTo(pointer);
    const shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
    assert.ok(shown, "no bar after the quiet spell");
    assert.deepEqual({ x: shown.x, y: shown.y }, Plus(pointer, kRuleOffset));
    await RestOnPlainText();
  });

  test("closing the browser ends the bridge and its Wine processes", async () => {
    assert.ok(h.BridgeProcesses().length > 0, "no bridge while the browser runs");
    await h.CloseBrowser();
    const exited = await Promise.race([browser.exited, h.Sleep(30000).then(() => null)]);
    assert.ok(exited, h.kBrowserName + " did not close on " + h.kCloseKeys);
    await h.WaitFor("the bridge to end", () => h.BridgeProcesses().length === 0, 20000, 100);
    const profile = h.Env("KX_PROFILE");
    await h.WaitFor("the browser's processes to end", () => h.ProcessesNaming(profile).length === 0, 20000, 100);
    // Wine's desktop process stays a few seconds after the last window.
    const prefix = h.Env("WINEPREFIX");
    const left = await h.WaitFor(
      "the Wine processes the bridge started to end",
      () => {
        const started = h.WineProcesses(prefix).filter((p) => !baseline.has(p.pid) && !/wineserver/.test(p.exe));
        return started.length === 0 ? [] : null;
      },
      30000,
      200,
    ).catch((error) => {
      const started = h.WineProcesses(prefix).filter((p) => !baseline.has(p.pid));
      throw new Error(error.message + ": " + started.map((p) => p.pid + " " + p.command).join("; "));
    });
    assert.deepEqual(left, []);
  });
}
