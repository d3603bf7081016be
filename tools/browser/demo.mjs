// The main job in a real browser (Firefox or Chromium): the pointer rests on a download link and
// the bar appears beside it over the page (screenshot), the bar is clicked,
// a link whose query holds "&" is handed over as the page means it,
// an advertisement gets no bar, an embedded movie gets it at +5,+5, the
// context menu's "Download all links with Kestrix…" opens the link picker,
// whose Enter hands the page's links over, and on a page of players a playing
// video gets the bar and its click hands the video over; then a click on a
// download link is taken over from the browser, and one that needs the
// page's cookie stays with it, with the decision log's lines. Prints each
// step and what the agent received; exits 0 only when all of it happened.
// Prepared by tools/demo (display, prefix, install, profile).
// usage: node tools/browser/demo.mjs SCREENSHOT.png
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import * as h from "./harness.mjs";
import { CaptureServer, kCapturePage, kFileBytes } from "./captureSite.mjs";

const kDelayMs = 300;
const kLateMs = 3000;
const kStartMs = 90 * 1000;
const kPage = "/downloads.html";
const kMediaPage = "/media.html";
const kBarArrowWidth = 9;

const screenshot = process.argv[2];
let ok = true;
const Say = (text) => console.log(text);
function Expect(happened, text) {
  Say("   " + text + (happened ? "" : "   <-- NOT AS IT SHOULD BE"));
  if (!happened) ok = false;
  return happened;
}

const media = join(dirname(h.Env("KX_PROFILE")), "media");
execFileSync(join(h.kTop, "tools", "browser", "make-media"), [media]);
const site = await h.StartSite({ folders: { "/media/": media }, serve: CaptureServer().serve });
const bar = h.BarBitmap();
const Spot = (name) => site.Report(kPage).spots[name];
const Offset = (shown, pointer) => (shown.x - pointer.x >= 0 ? "+" : "") + (shown.x - pointer.x) + "," +
  (shown.y - pointer.y >= 0 ? "+" : "") + (shown.y - pointer.y);

async function RestOn(name) {
  const pointer = h.Centre(Spot(name));
  await h.MoveTo(pointer);
  return pointer;
}

async function ClickBar(shown) {
  const mainArea = { x: shown.x + Math.floor((bar.width - kBarArrowWidth) / 2), y: shown.y + Math.floor(bar.height / 2) };
  await h.MoveTo(mainArea);
  await h.Xdotool("click", "1");
}

async function JournalGrows(mark, what) {
  try {
    await h.WaitFor(what, () => h.ReadJournal().slice(mark).some((e) => e.name.endsWith("Batch")), 10000);
    return true;
  } catch (error) {
    return false;
  }
}

Say("\n2. " + h.kBrowserName + " with the extension, on " + site.Url(kPage));
Say("   (the page is served from 127.0.0.1:" + site.port + "; the browser resolves every name to 127.0.0.1)");
const browser = await h.StartBrowser(site.Url(kPage));
let received = [];
let taken = [];
try {
  await site.NextReport(kPage, 0, kStartMs);
  Say("   the page is shown; waiting for the extension's bridge under Wine");
  await RestOn("plain");
  await h.WaitFor("the bridge", () => h.BridgeProcesses().length > 0, kStartMs, 100);
  Say("   KestrixBridge.exe runs: the extension's native port is open");

  Say("\n3. In the browser");
  Say("   a) the pointer rests on the download link \"Setup 2.0\" (href=\"../files/Setup.exe\", <base href=\"/downloads/\">)");
  // The very first check also waits for the bridge to make the component.
  let pointer = await RestOn("setup");
  let start = performance.now();
  let shown = await h.WaitForBar(bar, kStartMs);
  if (Expect(shown, shown ? "the bar appears " + Math.round(performance.now() - start) + " ms later, at pointer " +
      Offset(shown, pointer) + ", over the page" : "no bar")) {
    await h.SavePng(screenshot, pointer);
    Say("   screenshot: " + screenshot);
    const mark = h.ReadJournal().length;
    await ClickBar(shown);
    const handed = await JournalGrows(mark, "the click's hand-off");
    const gone = await h.WaitForNoBar(bar, kLateMs);
    Expect(handed && gone, "click on the bar: " + (handed ? "link handed over" : "NOTHING handed over") + ", bar " +
      (gone ? "hidden" : "STILL SHOWN"));
  }

  Say("\n   b) a link whose query and text hold \"&\" (href=\"../files/Setup.exe?build=2&amp;lang=en\", \"Setup &amp; Help\")");
  await RestOn("plain");
  await h.WaitForNoBar(bar, kLateMs);
  pointer = await RestOn("query");
  shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
  if (Expect(shown, shown ? "the bar appears at pointer " + Offset(shown, pointer) : "no bar")) {
    const mark = h.ReadJournal().length;
    await ClickBar(shown);
    const handed = await JournalGrows(mark, "the click's hand-off");
    const task = h.ReadJournal().slice(mark).find((e) => e.name === "QueueTask");
    const wanted = site.Url("/files/Setup.exe?build=2&lang=en");
    Expect(handed && task && task.url === wanted && task.comment === "Setup & Help",
      "click on the bar: " + (task ? "handed over " + task.url + " with \"" + task.comment + "\"" : "NOTHING handed over"));
  }

  Say("\n   c) an advertisement link that no rule admits (http://ads.example.net/banner/buy.html)");
  await RestOn("plain");
  await h.WaitForNoBar(bar, kLateMs);
  await RestOn("ad");
  shown = await h.WaitForBar(bar, kDelayMs + 1000);
  Expect(!shown, shown ? "a bar was offered" : "no bar within the delay and a second more");

  Say("\n   d) an embedded movie (<video src=\"media/intro.wmv\">)");
  await RestOn("plain");
  await h.WaitForNoBar(bar, kLateMs);
  pointer = await RestOn("movie");
  start = performance.now();
  shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
  Expect(shown && shown.x - pointer.x === 5 && shown.y - pointer.y === 5,
    shown ? "the bar appears at pointer " + Offset(shown, pointer) : "no bar");
  await RestOn("plain");
  Expect(await h.WaitForNoBar(bar, kLateMs), "the pointer moves on to plain text: bar hidden");

  Say("\n   e) right click on the page, \"Download all links with Kestrix\" from the context menu");
  const mark = h.ReadJournal().length;
  const blank = { x: Spot("plain").x + Spot("plain").width - 40, y: Spot("plain").y + 60 };
  await h.MoveTo(blank);
  await h.Xdotool("click", "3");
  await h.Sleep(700);
  // The entry is the menu's only one that begins with a "D".
  await h.Xdotool("key", "d");
  // The link picker opens with every link chosen; Enter hands them over.
  const pickerTitle = JSON.parse(readFileSync(join(h.kTop, "ext", "_locales", "en", "messages.json"), "utf8"))
    .pickerTitle.message.split("$CHOSEN$")[0];
  const picked = await h.WaitFor("the link picker", async () =>
    (await h.BrowserWindowTitles()).some((title) => title.startsWith(pickerTitle)), 15000, 50).catch(() => false);
  Expect(picked, picked ? "the link picker opened" : "no link picker");
  await h.Sleep(300);
  await h.Xdotool("key", "Return");
  const handed = await JournalGrows(mark, "the menu's hand-off");
  const links = h.ReadJournal().slice(mark).filter((e) => e.name === "QueueTask").length;
  Expect(handed && links > 0, handed ? links + " links of the page handed over" : "nothing handed over");
  await h.Xdotool("key", "Escape");

  Say("\n   f) a page of players (" + site.Url(kMediaPage) + "), opened from the address bar; the pointer rests on a");
  Say("      playing video (<video src=\"/media/clip.webm\" title=\"Test card clip\">, made by ffmpeg)");
  await h.Xdotool("key", "ctrl+l");
  await h.Sleep(300);
  await h.Xdotool("type", "--delay", "10", site.Url(kMediaPage));
  await h.Xdotool("key", "Return");
  await site.NextReport(kMediaPage, 0, kStartMs);
  const played = await h.WaitFor("the video to play", () => site.Report(kMediaPage).played?.webm >= 0.5 &&
    site.Report(kMediaPage).played, 30000, 100).catch(() => null);
  Expect(played, played ? "the video plays (" + played.webm + " s so far)" : "the video does not play");
  await h.MoveTo(h.Centre(site.Report(kMediaPage).spots.plain));
  await h.WaitForNoBar(bar, kLateMs);
  pointer = h.Centre(site.Report(kMediaPage).spots.webm);
  await h.MoveTo(pointer);
  shown = await h.WaitForBar(bar, kDelayMs + kLateMs);
  if (Expect(shown && shown.x - pointer.x === 5 && shown.y - pointer.y === 5,
      shown ? "the bar appears at pointer " + Offset(shown, pointer) + ", over the video" : "no bar")) {
    const videoMark = h.ReadJournal().length;
    await ClickBar(shown);
    const videoHanded = await JournalGrows(videoMark, "the video's hand-off");
    const entry = h.ReadJournal().slice(videoMark).find((e) => e.name === "QueueTask");
    Expect(videoHanded && entry && entry.url === site.Url("/media/clip.webm"),
      "click on the bar: " + (entry ? entry.url + " handed over, \"" + entry.comment + "\"" : "NOTHING handed over"));
  }

  received = h.ReadJournal();

  Say("\n   g) downloads the browser starts: " + site.Url(kCapturePage));
  await h.Xdotool("key", "ctrl+l");
  await h.Sleep(300);
  await h.Xdotool("type", "--delay", "10", site.Url(kCapturePage));
  await h.Xdotool("key", "Return");
  await site.NextReport(kCapturePage, 0, kStartMs);
  const CaptureSpot = (name) => h.Centre(site.Report(kCapturePage).spots[name]);
  const downloads = h.Env("KX_DOWNLOADS");
  for (const [name, file, verdict] of [["zip", "plain.zip", "taken"], ["cookie", "members.zip", "kept"]]) {
    await h.MoveTo(CaptureSpot("plain"));
    await h.WaitForNoBar(bar, kLateMs);
    const output = browser.output.join("").length;
    const captureMark = h.ReadJournal().length;
    await h.MoveTo(CaptureSpot(name));
    await h.Xdotool("click", "1");
    await h.MoveTo(CaptureSpot("plain"));
    const line = await h.WaitFor("the decision", () => browser.output.join("").slice(output).split("\n")
      .find((l) => l.includes("Kestrix: " + verdict + ": ")), 20000, 50).catch(() => "");
    Say("   click on " + file + ": " + (line ? line.slice(line.indexOf("Kestrix: ")).replace(/["\s]+$/, "")
      .replace(/", source: .*$/, "") : "no decision logged"));
    if (verdict === "taken") {
      const handed = await JournalGrows(captureMark, "the download's hand-off");
      await h.Sleep(1500);
      Expect(handed && !existsSync(join(downloads, file)), handed ? "the download manager has it; the browser's folder has no " +
        file : "NOTHING handed over");
    } else {
      const whole = await h.WaitFor(file + " in the browser's folder", () => existsSync(join(downloads, file)) &&
        statSync(join(downloads, file)).size === kFileBytes, 20000, 100).catch(() => false);
      Expect(whole && h.ReadJournal().length === captureMark, whole ? "the browser saved all of " + file +
        " and nothing was handed over" : "the browser did not save " + file);
    }
  }
  taken = h.ReadJournal().slice(received.length).filter((e) => e.name === "QueueTask" || e.name === "CommitBatch");
} finally {
  await h.CloseBrowser().catch(() => {});
  const quit = await Promise.race([browser.exited, h.Sleep(20000).then(() => null)]);
  if (!quit) browser.child.kill("SIGTERM");
  await site.Close();
}

Say("\n4. What the agent received");
let queued = 0;
const commits = [];
for (const entry of received) {
  if (entry.name === "QueueTask") {
    ++queued;
    Say("   QueueTask    url=" + entry.url + "\n                comment=\"" + entry.comment + "\"  referring page=" +
      entry.page + "  (" + entry.rest.split(" ").join(", ") + ")");
  } else if (entry.name === "CommitBatch") {
    commits.push(entry.commit);
    Say("   CommitBatch  commit=" + entry.commit);
  } else if (entry.name === "EndIncompleteBatch") {
    commits.push("incomplete");
    Say("   EndIncompleteBatch");
  }
}
Expect(queued === 7 && commits.length === 4 && commits.every((c) => c === "0"),
  queued + " links in " + commits.length + " batches, none committed");
Say("   and the download taken from the browser:");
for (const entry of taken)
  Say(entry.name === "QueueTask" ? "   QueueTask    url=" + entry.url + "  comment=\"" + entry.comment + "\"  referring page=" +
    entry.page : "   CommitBatch  commit=" + entry.commit);
Expect(taken.length === 2 && taken[1].commit === "1", "one download, committed: the download manager starts it");
Say("\n" + (ok ? "demo: done" : "demo: something did not happen as it should (see above)"));
process.exit(ok ? 0 : 1);
