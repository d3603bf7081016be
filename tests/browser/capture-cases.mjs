// Downloads the browser starts, in a real browser: each case clicks a link
// (or a button) of tests/browser/site/capture/index.html, served on
// 127.0.0.1 by tools/browser/captureSite.mjs, and checks the stand-in
// agent's journal, the browser's download folder and the decision log's
// line in the extension's console. A download taken over leaves one
// QueueTask and no file or partial file; one kept completes in the browser,
// byte for byte. Run after the other cases, in a browser of its own.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import * as h from "../../tools/browser/harness.mjs";
import { CaptureServer, FileBytes, kCapturePage, kSavedName } from "../../tools/browser/captureSite.mjs";

const kStartMs = 90 * 1000;
const kLateMs = 2500;
const kHandOffMs = 15 * 1000;  // a loaded machine, Wine and a 3 s answer at most
const kKeptMs = 30 * 1000;  // the browser's download of a slowly served file
const kPartial = /\.(part|crdownload)$|^Unconfirmed /;

const kNeedsSession = "without the browser's session";

// [name, spot, path the link names, taken, what the log line says, setup]
// setup: "alt" holds the bypass key; "agent" tells the next bridge's agent
// to fail; "nohost" takes the host away; "off" switches capture off.
const kCases = [
  ["a plain .zip link", "zip", "/capture/files/plain.zip", true, "the download manager has it"],
  ["<a download>", "download", "/capture/data/7", true, "the download manager has it"],
  ["Content-Disposition: attachment on a URL without an extension", "disposition", "/capture/get/42", true,
    "the download manager has it"],
  ["a redirect chain", "redirect", "/capture/hop/1", true, "the download manager has it", null,
    "/capture/files/chain.zip"],
  ["a file that needs the page's cookie", "cookie", "/capture/members/members.zip", false,
    "the server answered 403 " + kNeedsSession],
  ["a login page without the cookie", "login", "/capture/account/statement.zip", false,
    "the server answered a web page instead of the file " + kNeedsSession],
  ["a one-time link", "once", "/capture/once/onetime.zip", false, "the server answered 410 " + kNeedsSession],
  ["a blob: download", "blob", null, false, "no web or FTP address"],
  ["a form that posts", "post", "/capture/post/export.zip", false, "a form that sent data (POST) started it"],
  ["a type not in the list", "type", "/capture/files/readme.txt", false, "the type of \"readme.txt\" is not in the list"],
  ["the bypass key held", "bypass", "/capture/files/bypass.zip", false, "the bypass key was held during the click", "alt"],
  ["the agent failing", "agent", "/capture/files/agent-fails.zip", false, "the download manager did not take it", "agent"],
  ["the host missing", "nohost", "/capture/files/no-host.zip", false, "the download manager's bridge is not running",
    "nohost"],
  ["capture switched off", "off", "/capture/files/capture-off.zip", false, "capture is switched off", "off"],
];

function SavedName(path) {
  if (path === null) return "generated.zip";
  return kSavedName[path] ?? path.slice(path.lastIndexOf("/") + 1);
}

function BlobBytes() {
  return Buffer.from(Uint8Array.from({ length: 4096 }, (_, i) => (i * 7 + 3) & 255));
}

export function CaptureCases(name) {
  assert.equal(h.kBrowser, name, "this run was prepared for " + h.kBrowser);
  const captured = CaptureServer();
  const downloads = h.Env("KX_DOWNLOADS");
  const table = [];
  let site;
  let browser;
  let bar;

  function Spot(spot) {
    const report = site.Report(kCapturePage);
    assert.ok(report && report.spots[spot], "no layout of " + spot);
    return report.spots[spot];
  }

  function Folder() {
    return existsSync(downloads) ? readdirSync(downloads).sort() : [];
  }

  function Output() {
    return browser.output.join("");
  }

  function HandOffSince(mark) {
    return h.ReadJournal().slice(mark).filter((e) => e.name === "QueueTask" || e.name.endsWith("Batch"));
  }

  // The decision log's line for url, once the console has it.
  async function LogLine(verdict, url, since) {
    const line = await h.WaitFor("the decision log's line for " + url, () => {
      const lines = Output().slice(since).split("\n");
      return lines.find((l) => l.includes("Kestrix: " + verdict + ": ") && l.includes("(" + url));
    }, kHandOffMs, 50).catch(() => null);
    // Firefox writes the console's texts as JSON strings, Chromium quoted with their source after.
    if (!line) return null;
    return line.slice(line.indexOf("Kestrix: ")).replace(/", source: .*$/, "").replace(/["\s]+$/, "").replace(/\\"/g, "\"");
  }

  async function RestOnPlainText() {
    await h.MoveTo(h.Centre(Spot("plain")));
    assert.ok(await h.WaitForNoBar(bar, kLateMs), "the bar stays on plain text");
  }

  // Waits until the bridge answers again: the bar shows on a link.
  async function WaitForServingBridge() {
    await h.WaitFor("a bridge", () => h.BridgeProcesses().length > 0, kStartMs, 200);
    await h.MoveTo(h.Centre(Spot("plain")));
    await h.MoveTo(h.Centre(Spot("zip")));
    assert.ok(await h.WaitForBar(bar, kStartMs), "the bridge does not answer");
    await RestOnPlainText();
  }

  // Ends the run's bridge; the extension starts the next one itself.
  async function EndBridge() {
    for (const { pid } of h.BridgeProcesses()) process.kill(pid, "SIGKILL");
    await h.WaitFor("the bridge to end", () => h.BridgeProcesses().length === 0, 20000, 100);
  }

  // Opens the extension's log page in the tab, flips the capture switch
  // (the page's first control) from the keyboard and comes back.
  async function FlipCaptureSwitch() {
    await h.Xdotool("key", "ctrl+l");
    await h.Sleep(300);
    await h.Xdotool("type", "--delay", "10", h.Env("KX_EXTENSION_ORIGIN") + "/log/log.html");
    await h.Xdotool("key", "Return");
    await h.Sleep(1500);
    await h.Xdotool("key", "Tab");
    await h.Sleep(200);
    await h.Xdotool("key", "space");
    await h.Sleep(500);
    await h.Xdotool("key", "ctrl+l");
    await h.Sleep(300);
    await h.Xdotool("type", "--delay", "10", site.Url(kCapturePage));
    await h.Xdotool("key", "Return");
    // The page loads again with the same layout (its reports count from 1 again).
    await h.Sleep(3000);
  }

  async function Setup(what) {
    if (what === "agent") {
      writeFileSync(h.Env("KX_BRIDGE_ENV"), "export KESTRIX_AGENT_FAIL=1\n");
      await EndBridge();
      await WaitForServingBridge();
    } else if (what === "nohost") {
      renameSync(h.Env("KX_HOST_MANIFEST"), h.Env("KX_HOST_MANIFEST") + ".away");
      await EndBridge();
      // The extension's next try to start the host fails at once.
      await h.Sleep(3000);
    } else if (what === "off") {
      await FlipCaptureSwitch();
    }
  }

  async function Teardown(what) {
    if (what === "agent") {
      rmSync(h.Env("KX_BRIDGE_ENV"), { force: true });
      await EndBridge();
      await WaitForServingBridge();
    } else if (what === "nohost") {
      renameSync(h.Env("KX_HOST_MANIFEST") + ".away", h.Env("KX_HOST_MANIFEST"));
      await WaitForServingBridge();
    }
  }

  before(async () => {
    bar = h.BarBitmap();
    site = await h.StartSite({ serve: captured.serve });
    browser = await h.StartBrowser(site.Url(kCapturePage));
    await site.NextReport(kCapturePage, 0, kStartMs);
    await WaitForServingBridge();
  }, { timeout: 3 * kStartMs });

  after(async () => {
    // What the browser wrote, the extension's console with it, for a failure's cause.
    if (browser) writeFileSync(join(downloads, "..", "capture-browser-output.txt"), Output() + "\n-- requests\n" +
      captured.requests.map((r) => [Math.round(r.at), r.method, r.path, r.range, r.cookie].join(" ")).join("\n") + "\n");
    if (table.length) {
      console.log("\n| case | " + h.kBrowserName + " | log line |\n|---|---|---|");
      for (const row of table) console.log("| " + row.join(" | ") + " |");
    }
    if (existsSync(h.Env("KX_HOST_MANIFEST") + ".away"))
      renameSync(h.Env("KX_HOST_MANIFEST") + ".away", h.Env("KX_HOST_MANIFEST"));
    if (browser && browser.child.exitCode === null && browser.child.signalCode === null) {
      browser.child.kill("SIGTERM");
      await browser.exited;
    }
    if (site) await site.Close();
  });

  for (const [caseName, spot, path, taken, reason, setup = null, finalPath = path] of kCases) {
    test("capture: " + caseName + (taken ? " is taken over" : " stays with the browser"), async (t) => {
      await Setup(setup);
      try {
        const saved = SavedName(path);
        assert.ok(!Folder().includes(saved), saved + " is in the folder before the click");
        const mark = h.ReadJournal().length;
        const since = Output().length;
        const requestsBefore = captured.requests.length;
        // Off any link first: the button of the last one may stand over this one.
        await RestOnPlainText();
        await h.MoveTo(h.Centre(Spot(spot)));
        if (setup === "alt") {
          await h.Xdotool("keydown", "Alt_L");
          await h.Sleep(100);
          await h.Xdotool("click", "1");
          await h.Sleep(100);
          await h.Xdotool("keyup", "Alt_L");
        }
        else await h.Xdotool("click", "1");
        await h.MoveTo(h.Centre(Spot("plain")));

        const url = path === null ? null : site.Url(finalPath);
        if (taken) {
          await h.WaitFor("the hand-off in the agent's journal", () => HandOffSince(mark).some((e) => e.name.endsWith("Batch")), kHandOffMs);
          await h.Sleep(300);
          assert.deepEqual(
            HandOffSince(mark).map((e) => (e.name === "QueueTask" ? [e.name, e.url, e.comment, e.page] : [e.name, e.commit])),
            [["QueueTask", url, saved, site.Url(kCapturePage)], ["CommitBatch", "1"]],
          );
          // The browser's download is gone, with no file or partial file.
          await h.Sleep(1500);
          assert.deepEqual(Folder().filter((file) => file.startsWith(saved.replace(/\.\w+$/, "")) || kPartial.test(file)), []);
        } else {
          const file = join(downloads, saved);
          const expected = path === null ? BlobBytes() : FileBytes(saved);
          await h.WaitFor(saved + " complete in the browser's folder", () =>
            existsSync(file) && readFileSync(file).length === expected.length && !Folder().some((f) => kPartial.test(f)),
          kKeptMs, 100);
          assert.ok(readFileSync(file).equals(expected), saved + " differs from what was served");
          await h.Sleep(500);
          assert.deepEqual(HandOffSince(mark), [], "handed over too");
        }
        // What the probe sent: no cookie; the page as referrer where the browser lets us name it.
        for (const request of captured.requests.slice(requestsBefore)) {
          if (request.range !== "bytes=0-0") continue;
          assert.equal(request.cookie, "", "the probe sent the browser's cookie");
          assert.equal(request.referer, h.kBrowser === "firefox" ? site.Url(kCapturePage) : "", "the probe's referrer");
        }

        const logUrl = url ?? "blob:";
        const line = await LogLine(taken ? "taken" : "kept", logUrl, since);
        assert.ok(line, "no decision log line for " + logUrl);
        assert.ok(line.includes(reason), line);
        t.diagnostic(line);
        table.push([caseName, taken ? "taken; no file left" : "kept; complete, same bytes", line]);
      } finally {
        await Teardown(setup);
      }
    });
  }
}
