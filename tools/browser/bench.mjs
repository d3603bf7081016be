// Hover to bar in the real browser: Firefox with the extension, the bridge
// under Wine; bar_on_screen_bench.exe rests the pointer on the download link
// and times the bar's pixels on the screen. Each time minus "Delay" is what
// the browser, the extension, the native port, the bridge and the bar add.
// Prepared by tools/bench --browser (display, prefix, solid bars, profile).
// usage: node tools/browser/bench.mjs BIN-DIR [HOVERS]
import { execFile } from "node:child_process";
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

const site = await h.StartSite();
const bar = h.BarBitmap();
const firefox = await h.StartFirefox(site.Url(kPage));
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
    const sorted = [...times].sort((a, b) => a - b);
    const median = sorted.length % 2 ? sorted[(sorted.length - 1) / 2] : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
    console.log("Hover to bar in Firefox ESR, minus Delay (" + kDelayMs + " ms), " + times.length + " hovers:");
    console.log("");
    console.log("| hovers | median | 90th percentile | worst | best | target |");
    console.log("|---|---|---|---|---|---|");
    console.log("| " + times.length + " | " + median.toFixed(1) + " ms | " + Percentile(sorted, 0.9).toFixed(1) + " ms | " +
      sorted[sorted.length - 1].toFixed(1) + " ms | " + sorted[0].toFixed(1) + " ms | median <= 30 ms, worst <= 100 ms |");
    console.log("");
    console.log("each: " + times.map((t) => t.toFixed(1)).join(", ") + " ms");
  }
  code = result.code === 0 && times.length === hovers ? 0 : 1;
} finally {
  await h.Xdotool("key", "ctrl+q").catch(() => {});
  const quit = await Promise.race([firefox.exited, h.Sleep(20000).then(() => null)]);
  if (!quit) firefox.child.kill("SIGTERM");
  await site.Close();
}
process.exit(code);
