// Click to hand-off in a real browser (Firefox or Chromium): a click on a
// download link of tests/browser/site/capture/index.html, taken over, timed
// from the click (xdotool) to the stand-in agent's QueueTask in its journal,
// beside the probe's own round trip (the extension's console). Prepared by
// tools/bench --browser; writes the figures to RESULT.json when given. With
// --table, prints the results of several runs side by side.
// usage: node tools/browser/captureBench.mjs CLICKS [RESULT.json]
//        node tools/browser/captureBench.mjs --table RESULT.json...
import { readFileSync, statSync, writeFileSync } from "node:fs";
import * as h from "./harness.mjs";
import { CaptureServer, kCapturePage } from "./captureSite.mjs";

const kStartMs = 90 * 1000;
const kHandOffMs = 15 * 1000;
const kTarget = "median <= probe + 150 ms";

function Median(sorted) {
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

function Figures(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted.length ? Median(sorted).toFixed(1) + " ms | " + sorted[sorted.length - 1].toFixed(1) + " ms" : " | ";
}

function PrintTable(results) {
  console.log("Click on a download link to the agent's QueueTask, taken over:");
  console.log("");
  console.log("| browser | clicks | median | worst | probe median | probe worst | target |");
  console.log("|---|---|---|---|---|---|---|");
  for (const { browser, times, probes } of results)
    console.log("| " + browser + " | " + times.length + " | " + Figures(times) + " | " + Figures(probes) + " | " + kTarget + " |");
}

if (process.argv[2] === "--table") {
  PrintTable(process.argv.slice(3).map((file) => JSON.parse(readFileSync(file, "utf8"))));
  process.exit(0);
}

const clicks = Number(process.argv[2] ?? 20);
const resultFile = process.argv[3];
const captured = CaptureServer();
const site = await h.StartSite({ serve: captured.serve });
const bar = h.BarBitmap();
const browser = await h.StartBrowser(site.Url(kCapturePage));
const journal = h.Env("KX_AGENT_JOURNAL");
let code = 1;

function JournalSize() {
  try {
    return statSync(journal).size;
  } catch {
    return 0;
  }
}

function Spot(name) {
  return h.Centre(site.Report(kCapturePage).spots[name]);
}

async function RestOnPlainText() {
  await h.MoveTo(Spot("plain"));
  if (!(await h.WaitForNoBar(bar, 5000))) throw new Error("the bar stays on plain text");
}

try {
  await site.NextReport(kCapturePage, 0, kStartMs);
  // The first bar waits for the bridge and the component to start.
  await h.MoveTo(Spot("zip"));
  if (!(await h.WaitForBar(bar, kStartMs))) throw new Error("no bar at all: is the bridge running?");
  const times = [];
  const probes = [];
  for (let n = 0; n < clicks; ++n) {
    await RestOnPlainText();
    const queued = h.ReadJournal().filter((e) => e.name === "QueueTask").length;
    const output = browser.output.join("").length;
    const size = JournalSize();
    await h.MoveTo(Spot("bench"));
    const start = performance.now();
    await h.Xdotool("click", "1");
    // The journal grows by the hand-off's lines; poll it closely.
    await h.WaitFor("the QueueTask", () => JournalSize() > size &&
      h.ReadJournal().filter((e) => e.name === "QueueTask").length > queued, kHandOffMs, 2);
    times.push(performance.now() - start);
    const probe = await h.WaitFor("the probe's time", () => {
      const match = /Kestrix: probe of [^ ]+bench\.zip: 206 in (\d+) ms/.exec(browser.output.join("").slice(output));
      return match ? Number(match[1]) : null;
    }, kHandOffMs, 20);
    probes.push(probe);
    console.log("click " + (n + 1) + ": " + times.at(-1).toFixed(1) + " ms (probe " + probe + " ms)");
  }
  PrintTable([{ browser: h.kBrowserName, times, probes }]);
  if (resultFile) writeFileSync(resultFile, JSON.stringify({ browser: h.kBrowserName, times, probes }) + "\n");
  code = 0;
} catch (error) {
  console.log(error.message + "; the extension said:");
  for (const line of browser.output.join("").split("\n").filter((l) => l.includes("Kestrix"))) console.log("   " + line);
} finally {
  browser.child.kill("SIGTERM");
  await Promise.race([browser.exited, h.Sleep(20000)]);
  await site.Close();
}
process.exit(code);
