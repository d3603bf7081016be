// Hover to bar in a real browser (Firefox or Chromium) with the extension,
// the bridge under Wine; bar_on_screen_bench.exe rests the pointer on the
// download link and times the bar's pixels on the screen. Each time minus
// "Delay" is what the browser, the extension, the native port, the bridge and
// the bar add. Prepared by tools/bench --browser (display, prefix, solid
// bars, profile); writes the figures to RESULT.json when given. With --table,
// prints the results of several runs side by side.
// usage: node tools/browser/bench.mjs BIN-DIR HOVERS [RESULT.json]
//        node tools/browser/bench.mjs --table RESULT.json...
import { execFile } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import * as h from "./harness.mjs";

const kDelayMs = 300;  // the sample install's Delay
const kRuleOffset = { x: 12, y: 8 };
const kStartMs = 90 * 1000;
const kPage = "/downloads.html";
const bin = process.argv[2];
const hovers = Number(process.argv[3] ?? 20);

function Wine(program, args) {
  return new Promise((resolve) => {
    execFile("wine", [program, ...args.map(String)], { env: process.env }, (error, stdout, stderr) =>
      resolve({ code: error ? error.code : 0, stdout, stderr }));
  });
}

function Percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

function Median(sorted) {
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

const kTarget = "median <= 30 ms, worst <= 100 ms";

function PrintTable(results) {
  console.log("Hover to bar, minus Delay (" + kDelayMs + " ms):");
  console.log("");
  console.log("| browser | hovers | median | 90th percentile | worst | best | target |");
  console.log("|---|---|---|---|---|---|---|");
  for (const { browser, times } of results) {
    const sorted = [...times].sort((a, b) => a - b);
    if (!sorted.length) {
      console.log("| " + browser + " | 0 | | | | | " + kTarget + " |");
      continue;
    }
    console.log("| " + browser + " | " + times.length + " | " + Median(sorted).toFixed(1) + " ms | " +
      Percentile(sorted, 0.9).toFixed(1) + " ms | " + sorted[sorted.length - 1].toFixed(1) + " ms | " +
      sorted[0].toFixed(1) + " ms | " + kTarget + " |");
  }
}

if (process.argv[2] === "--table") {
  PrintTable(process.argv.slice(3).map((file) => JSON.parse(readFileSync(file, "utf8"))));
  process.exit(0);
}

const resultFile = process.argv[4];
const site = await h.StartSite();
const bar = h.BarBitmap();
const browser = await h.StartBrowser(site.Url(kPage));
let code = 1;
try {
  await site.NextReport(kPage, 0, kStartMs);
  const link = h.Centre(site.Report(kPage).spots.setup);
  const rest = h.Centre(site.Report(kPage).spots.plain);
  // The first bar waits for the bridge and the component to start.
  await h.MoveTo(rest);
  await h.MoveTo(link);
  if (!(await h.WaitForBar(bar, kStartMs))) throw new Error("no bar at all: is the bridge running?");
  const colour = bar.pixels[Math.floor(bar.height / 2) * bar.width + Math.floor(bar.width / 2)];
  const result = await Wine(join(bin, "bar_on_screen_bench.exe"), [link.x, link.y, rest.x, rest.y, kRuleOffset.x,
    kRuleOffset.y, bar.width, bar.height, colour.toString(16).padStart(6, "0"), hovers]);
  const times = [];
  for (const line of result.stdout.split("\n")) {
    const match = /^hover (\d+): ([\d.]+) ms$/.exec(line.trim());
    if (match) times.push(Number(match[2]) - kDelayMs);
    else if (line.trim()) console.log("   " + line.trim());
  }
  if (times.length) {
    PrintTable([{ browser: h.kBrowserName, times }]);
    console.log("");
    console.log("each: " + times.map((t) => t.toFixed(1)).join(", ") + " ms");
  }
  if (resultFile) writeFileSync(resultFile, JSON.stringify({ browser: h.kBrowserName, times }) + "\n");
  code = result.code === 0 && times.length === hovers ? 0 : 1;
} finally {
  await h.QuitBrowser(browser);
  await site.Close();
}
process.exit(code);
