// The button over HTML5 video and audio in a real browser: the sample media
// page (tests/browser/site/media.html) with clips made by ffmpeg at test time
// (tools/browser/make-media), players that feed DASH and HLS streams through
// Media Source Extensions, a player's overlay, one in an open shadow root, an
// image and an old movie embed. Each clip must be playing before its offer is
// judged. A browser of its own, after the main cases closed theirs.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { dirname, join } from "node:path";
import { promisify } from "node:util";
import * as h from "../../tools/browser/harness.mjs";

const kDelayMs = 300;  // the sample install's Delay
const kLateMs = 2500;
const kStartMs = 90 * 1000;
const kMediaOffset = { x: 5, y: 5 };
const kBarArrowWidth = 9;
const kPage = "/media.html";
// How far (seconds) a clip must have played to count as playing.
const kPlayedS = 0.5;

export function MediaCases(name) {
  assert.equal(h.kBrowser, name, "this run was prepared for " + h.kBrowser);
  describe("video and audio", () => {
    let site;
    let browser;
    let bar;

    function Spot(spot) {
      const report = site.Report(kPage);
      assert.ok(report && report.spots[spot], "no layout of " + spot);
      return report.spots[spot];
    }

    function HandOffSince(mark) {
      return h.ReadJournal().slice(mark).filter((entry) => entry.name === "QueueTask" || entry.name.endsWith("Batch"));
    }

    async function RestOnPlainText() {
      await h.MoveTo(h.Centre(Spot("plain")));
      assert.ok(await h.WaitForNoBar(bar, kLateMs), "the bar stays on plain text");
    }

    async function ClickBarAndReadHandOff(at) {
      const mark = h.ReadJournal().length;
      await h.MoveTo({ x: at.x + Math.floor((bar.width - kBarArrowWidth) / 2), y: at.y + Math.floor(bar.height / 2) });
      await h.Xdotool("click", "1");
      await h.WaitFor("the hand-off in the agent's journal", () => HandOffSince(mark).some((e) => e.name.endsWith("Batch")), 10000);
      await h.Sleep(200);
      return HandOffSince(mark).map((e) => (e.name === "QueueTask" ? [e.name, e.url, e.comment, e.page] : [e.name, e.commit]));
    }

    async function WaitUntilPlayed(clips) {
      return h.WaitFor("the clips to play: " + clips.join(", "), () => {
        const played = site.Report(kPage)?.played;
        return played && clips.every((clip) => played[clip] >= kPlayedS) ? played : null;
      }, 30000, 100).catch((error) => {
        throw new Error(error.message + " (played: " + JSON.stringify(site.Report(kPage)?.played) + ")");
      });
    }

    before(async () => {
      const media = join(dirname(h.Env("KX_PROFILE")), "media");
      await promisify(execFile)(join(h.kTop, "tools", "browser", "make-media"), [media]);
      bar = h.BarBitmap();
      site = await h.StartSite({ folders: { "/media/": media } });
      browser = await h.StartBrowser(site.Url(kPage));
      await site.NextReport(kPage, 0, kStartMs);
      // The background starts the bridge as it starts. The page loaded with
      // the browser, perhaps before the extension's content scripts and its
      // watch of requests were in place: once more, as a user opens it.
      await h.WaitFor("the extension's bridge", () => h.BridgeProcesses().length > 0, kStartMs, 100);
      site.Forget(kPage);
      await h.Xdotool("key", "F5");
      await site.NextReport(kPage, 0, kStartMs);
      // The first bar also waits for the bridge to make the component.
      await h.MoveTo(h.Centre(Spot("plain")));
      await h.MoveTo(h.Centre(Spot("swf")));
      assert.ok(await h.WaitForBar(bar, kStartMs), "no bar at all: is the bridge running?");
      await RestOnPlainText();
    }, { timeout: 3 * kStartMs });

    after(async () => {
      if (browser && browser.child.exitCode === null && browser.child.signalCode === null) {
        await h.CloseBrowser();
        const exited = await Promise.race([browser.exited, h.Sleep(20000).then(() => null)]);
        if (!exited) browser.child.kill("SIGTERM");
        await h.WaitFor("the bridge to end", () => h.BridgeProcesses().length === 0, 20000, 100).catch(() => {});
      }
      if (site) await site.Close();
    });

    const bottomOf = (spot) => ({ x: spot.x + Math.floor(spot.width / 2), y: spot.y + spot.height - 16 });
    const rows = [
      { name: "<video src> (WebM), its own title", spot: "webm", clip: "webm", file: "clip.webm", text: "Test card clip" },
      { name: "<video> with <source>: the chosen one", spot: "sourced", clip: "sourced", file: "sourced.webm" },
      { name: "<audio src> (Ogg) with its controls", spot: "ogg", clip: "ogg", file: "tone.ogg" },
      { name: "a video under a transparent overlay, on its play button", spot: "play", clip: "overlaid", file: "overlaid.webm" },
      { name: "a video in an open shadow root, under its player's controls", spot: "shadow", at: bottomOf, clip: "shadow",
        file: "shadowed.webm" },
      { name: "an MSE player of a DASH presentation: the manifest", spot: "dash", clip: "dash", file: "dash/stream.mpd" },
      { name: "an MSE player of an HLS stream: the master playlist", spot: "hls", clip: "hls", file: "hls/master.m3u8" },
    ];

    for (const row of rows) {
      test(row.name + ": bar at +5,+5, its click hands over " + row.file, async (t) => {
        const played = await WaitUntilPlayed([row.clip]);
        t.diagnostic(row.clip + " played " + played[row.clip] + " s");
        await RestOnPlainText();
        const mark = h.ReadJournal().length;
        const pointer = (row.at ?? h.Centre)(Spot(row.spot));
        await h.MoveTo(pointer);
        const shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
        assert.ok(shown, "no bar for " + row.spot);
        assert.deepEqual({ x: shown.x, y: shown.y }, { x: pointer.x + kMediaOffset.x, y: pointer.y + kMediaOffset.y });
        assert.deepEqual(await ClickBarAndReadHandOff(shown), [
          ["QueueTask", site.Url("/media/" + row.file), row.text ?? "Sample media", site.Url(kPage)],
          ["CommitBatch", "0"],
        ]);
        assert.deepEqual(HandOffSince(mark).filter((e) => e.name === "QueueTask").length, 1, "offered once");
        assert.ok(await h.WaitForNoBar(bar, kLateMs), "the bar stays after its click");
      });
    }

    test("an old movie embed still goes through the element check: +5,+5, its URL, no text", async () => {
      await RestOnPlainText();
      const pointer = h.Centre(Spot("swf"));
      await h.MoveTo(pointer);
      const shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
      assert.ok(shown, "no bar for the embed");
      assert.deepEqual({ x: shown.x, y: shown.y }, { x: pointer.x + kMediaOffset.x, y: pointer.y + kMediaOffset.y });
      assert.deepEqual(await ClickBarAndReadHandOff(shown), [
        ["QueueTask", site.Url("/media/intro.swf"), "", site.Url(kPage)], ["CommitBatch", "0"],
      ]);
    });

    test("no bar over an image", async () => {
      await RestOnPlainText();
      const mark = h.ReadJournal().length;
      await h.MoveTo(h.Centre(Spot("image")));
      assert.equal(await h.WaitForBar(bar, kDelayMs + 1000), null, "a bar for the image");
      assert.deepEqual(HandOffSince(mark), []);
    });
  });
}
