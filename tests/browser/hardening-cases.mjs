// What a page may try against the download button, and an extension that
// comes up while pages are open: a browser of these cases' own, under
// remote control (tools/browser/control.mjs), on a page whose URL carries a
// fragment meant to smuggle another link into the hand-off. Run after
// cases.mjs from a test file of its own, in the same prepared run.
import { describe, test, before, after } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import * as h from "../../tools/browser/harness.mjs";
import { StartControlledBrowser } from "../../tools/browser/control.mjs";
import { kDelayMs, kLateMs, kStartMs, kRuleOffset } from "./cases.mjs";

const kPage = "/hardening.html";
const kSmuggled = "#@$@#1#@$@#http://evil.example/payload.exe#@$@#A_file";
const kBarArrowWidth = 9;
// The toolbar's title while the bridge answers "component not loaded" (stateComponentNotLoaded).
const kComponentFault = "The Kestrix component cannot be loaded (";

export function HardeningCases(name) {
  describe(name + ": what a page may try, and pages open before the extension", () => {
    let site;
    let browser;
    let bar;

    function Spot(spotName) {
      const report = site.Report(kPage);
      assert.ok(report && report.spots[spotName], "no layout of " + spotName);
      return report.spots[spotName];
    }

    async function RestOnPlainText() {
      await h.MoveTo(h.Centre(Spot("plain")));
      assert.ok(await h.WaitForNoBar(bar, kLateMs), "the bar stays on plain text");
    }

    function HandOffSince(mark) {
      return h.ReadJournal().slice(mark).filter((entry) => entry.name === "QueueTask" || entry.name.endsWith("Batch"));
    }

    function Shown(entries) {
      return entries.map((e) => (e.name === "QueueTask" ? [e.name, e.url, e.page] : [e.name]));
    }

    // Moves onto the element, waits for the bar at the offset, clicks it and
    // gives what reached the agent.
    async function HandOverFrom(spotName, offset, startMs = kDelayMs + kLateMs) {
      await RestOnPlainText();
      const pointer = h.Centre(Spot(spotName));
      await h.MoveTo(pointer);
      const shown = await h.WaitForBar(bar, startMs);
      assert.ok(shown, "no bar for " + spotName);
      assert.deepEqual({ x: shown.x, y: shown.y }, { x: pointer.x + offset.x, y: pointer.y + offset.y });
      const mark = h.ReadJournal().length;
      await h.MoveTo({ x: shown.x + Math.floor((bar.width - kBarArrowWidth) / 2), y: shown.y + Math.floor(bar.height / 2) });
      await h.Xdotool("click", "1");
      await h.WaitFor("the hand-off", () => HandOffSince(mark).some((e) => e.name.endsWith("Batch")), 10000);
      await h.Sleep(200);
      return Shown(HandOffSince(mark));
    }

    before(async () => {
      bar = h.BarBitmap();
      site = await h.StartSite();
      browser = await StartControlledBrowser(site.Url(kPage + kSmuggled));
      await site.NextReport(kPage, 0, kStartMs);
      await h.MoveTo(h.Centre(Spot("plain")));
      await h.MoveTo(h.Centre(Spot("zip")));
      assert.ok(await h.WaitForBar(bar, kStartMs), "no bar at all: is the bridge running?");
      await RestOnPlainText();
      // The manifest's content scripts and the background's run for the open
      // tabs both came to the start page: one set of listeners.
      if (browser.ContentListeners) assert.equal(await browser.ContentListeners(site.Url(kPage), "mousemove"), 1);
    }, { timeout: 3 * kStartMs });

    after(() => h.EndBrowserAndSite(browser, site));

    test("the page goes without its fragment: the hand-off holds the link the user saw and nothing the page wrote", async () => {
      assert.deepEqual(await HandOverFrom("zip", kRuleOffset), [
        ["QueueTask", site.Url("/files/Tool.zip"), site.Url(kPage)],
        ["CommitBatch"],
      ]);
    });

    test("a refused link after an admitted one: its bar goes, and nothing is handed over", async () => {
      await RestOnPlainText();
      const mark = h.ReadJournal().length;
      await h.MoveTo(h.Centre(Spot("zip")));
      assert.ok(await h.WaitForBar(bar, kDelayMs + kLateMs), "no bar for the archive");
      await h.MoveTo(h.Centre(Spot("ad")));
      assert.ok(await h.WaitForNoBar(bar, kLateMs), "the archive's bar stays beside the refused link");
      await h.Sleep(kDelayMs + 500);
      const shown = await h.BarShown(bar);
      if (shown) await h.MoveTo({ x: shown.x + 4, y: shown.y + 4 }).then(() => h.Xdotool("click", "1")).then(() => h.Sleep(1000));
      assert.equal(shown, null, "a bar beside the refused link");
      assert.deepEqual(HandOffSince(mark), []);
    });

    test("a file:// link gets no check, so no bar", async () => {
      await RestOnPlainText();
      await h.MoveTo(h.Centre(Spot("file")));
      assert.equal(await h.WaitForBar(bar, kDelayMs + 1500), null, "a bar for a file:// link");
    });

    test("a page replacing the element under the resting pointer every frame gets no bar; a movement onto the same link does", async () => {
      await RestOnPlainText();
      const pointer = h.Centre(Spot("decoy"));
      await h.MoveTo(pointer);
      const report = await h.WaitFor("the decoy's links", () => site.Report(kPage).decoyLinks, 10000);
      assert.ok(report > 20, "the page replaced the link " + report + " times only");
      assert.equal(await h.WaitForBar(bar, kDelayMs + 1500), null, "a bar for what the page put under the resting pointer");
      await h.MoveTo({ x: pointer.x + 1, y: pointer.y });
      const shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
      assert.ok(shown, "no bar once the pointer moved onto the link");
      assert.deepEqual({ x: shown.x, y: shown.y }, { x: pointer.x + 1 + kRuleOffset.x, y: pointer.y + kRuleOffset.y });
    });

    for (const [frame, spotName, file] of [["about:blank", "blank", "/files/Blank.zip"], ["srcdoc", "srcdoc", "/files/Srcdoc.zip"]]) {
      test("a link in an " + frame + " frame goes with the page that made the frame", async () => {
        assert.deepEqual(await HandOverFrom(spotName, kRuleOffset), [
          ["QueueTask", site.Url(file), site.Url(kPage)],
          ["CommitBatch"],
        ]);
      });
    }

    test("while the bridge answers \"component not loaded\", the toolbar button's title says so; once it works, no more", async () => {
      const run = dirname(h.Env("KX_PROFILE"));
      const launcher = join(run, "kestrix-bridge.sh");
      const working = readFileSync(launcher, "utf8");
      const bridge = h.Env("KX_BRIDGE");
      // The bridge alone in a folder: its component cannot be loaded.
      const lonely = join(run, "bridge-alone", "KestrixBridge.exe");
      mkdirSync(dirname(lonely), { recursive: true });
      copyFileSync(bridge, lonely);
      const EndBridges = () => {
        for (const process_ of h.BridgeProcesses()) process.kill(process_.pid, "SIGKILL");
      };
      assert.equal(await browser.ToolbarTitle(), "Kestrix");
      try {
        writeFileSync(launcher, working.replace(bridge, lonely));
        EndBridges();
        let title = "";
        await h.WaitFor("the fault in the toolbar's title", async () => {
          await h.MoveTo(h.Centre(Spot("plain")));
          await h.MoveTo(h.Centre(Spot("zip")));
          await h.Sleep(500);
          title = await browser.ToolbarTitle();
          return title.startsWith(kComponentFault);
        }, kStartMs, 500).catch((error) => {
          throw new Error(error.message + ": the title is " + JSON.stringify(title) + "; bridges: " +
            h.BridgeProcesses().map((p) => p.command).join("; ") + "; the browser says: " +
            browser.output.join("").split("\n").filter((line) => /Kestrix/.test(line)).slice(-8).join(" | "));
        });
        assert.match(title, /KestrixComponent\.dll/);
        // More answers, the same fault: the title keeps it.
        for (const spotName of ["ad", "zip", "plain", "zip"]) await h.MoveTo(h.Centre(Spot(spotName)));
        await h.Sleep(1500);
        assert.equal(await browser.ToolbarTitle(), title);
        assert.equal(await h.BarShown(bar), null);
      } finally {
        writeFileSync(launcher, working);
        EndBridges();
      }
      // The bridge comes back at the extension's next try.
      await h.WaitFor("a bar with the bridge back", async () => {
        await h.MoveTo(h.Centre(Spot("plain")));
        await h.MoveTo(h.Centre(Spot("zip")));
        return h.WaitForBar(bar, kDelayMs + kLateMs);
      }, kStartMs, 500);
      assert.equal(await browser.ToolbarTitle(), "Kestrix");
    });

    test("the page open before the extension came up offers the bar without a reload", async () => {
      await RestOnPlainText();
      const before = site.Report(kPage).serial;
      assert.ok(await browser.RestartExtension());
      await h.Sleep(1000);
      await h.MoveTo(h.Centre(Spot("zip")));
      assert.ok(await h.WaitForBar(bar, kStartMs), "no bar on the page that was open");
      assert.equal(site.Report(kPage).serial, before, "the page was loaded again");
      if (browser.ContentListeners) {
        // One set of listeners: the new content scripts'; the old ones' went.
        assert.equal(await browser.ContentListeners(site.Url(kPage), "mousemove"), 1);
      }
      await RestOnPlainText();
    });
  });
}
