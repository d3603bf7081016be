// Hover to bar in a real browser (Firefox or Chromium) with the extension,
// the bridge under Wine; bar_on_screen_bench.exe rests the pointer on the
// download link and times the bar's pixels on the screen. Each time minus
// "Delay" is what the browser, the extension, the native port, the bridge and
// the bar add. The first hover comes 2 s after the page did, as a user's
// might; 20 more follow. Prepared by tools/bench --browser (display, prefix,
// solid bars, profile). With the bridge's timing log (bridge/Timings.h),
// each hover is cut into its steps: all times are wall-clock milliseconds
// (the browser's performance.timeOrigin + now(), the bridge's and the
// pointer's GetSystemTimePreciseAsFileTime), and each check's round trip
// tells how far the browser's clock and Wine's stand apart. Writes the
// figures to RESULT.json when given. With --table, prints the results of
// several runs side by side.
// usage: node tools/browser/bench.mjs BIN-DIR HOVERS [RESULT.json [TIMINGS.txt]]
//        node tools/browser/bench.mjs --table RESULT.json...
import { execFile } from "node:child_process";
import { appendFileSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import * as h from "./harness.mjs";

const kDelayMs = 300;  // the sample install's Delay
const kRuleOffset = { x: 12, y: 8 };
const kStartMs = 90 * 1000;
const kFirstHoverAfterMs = 2000;
const kPointerSettleMs = 400;  // bar_on_screen_bench's rest before each move
const kPage = "/downloads.html";
const kTarget = "median <= 16.7 ms, worst <= 50 ms; first <= median + 20 ms";

// The steps of a hover, each from the end of the one before.
const kSteps = [
  ["pointer → content", (s) => s.content - s.moved],
  ["markup", (s) => s.posted - s.content],
  ["content → background", (s) => s.received - s.posted],
  ["background → port", (s) => s.sent - s.received],
  ["pipe", (s) => s.read - s.sent],
  ["bridge decode", (s) => s.call - s.read],
  ["CheckElement", (s) => s.called - s.call],
  ["timer (late)", (s) => s.expiry - s.called - kDelayMs],
  ["show + paint", (s) => s.painted - s.expiry],
  ["to screen", (s) => s.seen - s.painted],
];

function Wine(program, args) {
  return new Promise((resolve) => {
    execFile("wine", [program, ...args.map(String)], { env: process.env }, (error, stdout, stderr) =>
      resolve({ code: error ? error.code : 0, stdout, stderr }));
  });
}

function Percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

function Median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  if (!n) return NaN;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

function Ms(value) {
  return Number.isFinite(value) ? value.toFixed(1) + " ms" : "";
}

function PrintTable(results) {
  console.log("Hover to bar, minus Delay (" + kDelayMs + " ms):");
  console.log("");
  console.log("| browser | hovers | median | 90th percentile | worst | best | first, 2 s after the page | target |");
  console.log("|---|---|---|---|---|---|---|---|");
  for (const { browser, times, first } of results) {
    const sorted = [...times].sort((a, b) => a - b);
    const firstText = first === undefined || first === null ? "" : Ms(first);
    if (!sorted.length) {
      console.log("| " + browser + " | 0 | | | | | " + firstText + " | " + kTarget + " |");
      continue;
    }
    console.log("| " + browser + " | " + times.length + " | " + Ms(Median(sorted)) + " | " +
      Ms(Percentile(sorted, 0.9)) + " | " + Ms(sorted[sorted.length - 1]) + " | " + Ms(sorted[0]) + " | " +
      firstText + " | " + kTarget + " |");
  }
}

// A row a browser: the median of each step over its hovers, then the first
// hover's steps; the last column the clocks' offset.
function PrintSteps(results) {
  const withSteps = results.filter((r) => r.steps && r.steps.length);
  if (!withSteps.length) return;
  console.log("");
  console.log("Steps of a hover (median over the hovers; the first hover on its own row):");
  console.log("");
  console.log("| browser | " + kSteps.map(([name]) => name).join(" | ") + " | sum | clocks (Wine − browser) |");
  console.log("|---" + "|---".repeat(kSteps.length + 3) + "|");
  for (const { browser, steps, firstSteps, clocks } of withSteps) {
    const medians = kSteps.map((_, i) => Median(steps.map((s) => s[i]).filter(Number.isFinite)));
    const sum = medians.reduce((a, b) => a + (Number.isFinite(b) ? b : 0), 0);
    const clockText = clocks ? clocks.offset.toFixed(2) + " ± " + clocks.bound.toFixed(2) + " ms" : "";
    console.log("| " + browser + " | " + medians.map(Ms).join(" | ") + " | " + Ms(sum) + " | " + clockText + " |");
    if (firstSteps) {
      const firstSum = firstSteps.reduce((a, b) => a + (Number.isFinite(b) ? b : 0), 0);
      console.log("| " + browser + ", first | " + firstSteps.map(Ms).join(" | ") + " | " + Ms(firstSum) + " | |");
    }
  }
}

if (process.argv[2] === "--table") {
  const results = process.argv.slice(3).map((file) => JSON.parse(readFileSync(file, "utf8")));
  PrintTable(results);
  PrintSteps(results);
  process.exit(0);
}

// The bridge's timing log: checks (with the browser's times) and the bar's events.
function ReadTimings(file) {
  if (!file || !existsSync(file)) return { checks: [], events: [] };
  const checks = [];
  const events = [];
  for (const line of readFileSync(file, "utf8").split("\n")) {
    if (!line.trim()) continue;
    let entry;
    try {
      entry = JSON.parse(line);
    } catch {
      continue;
    }
    if (entry.event) {
      events.push(entry);
    } else if (entry.call) {
      try {
        entry.sender = entry.sender ? JSON.parse(entry.sender) : null;
      } catch {
        entry.sender = null;
      }
      checks.push(entry);
    }
  }
  return { checks, events };
}

// The times of one hover's steps, from the move to the pixels seen.
function HoverTimes(hover, timings) {
  const check = timings.checks.find((c) => c.call >= hover.moved && c.call <= hover.seen);
  if (!check) return null;
  const after = (name, at) => timings.events.find((e) => e.event === name && e.at >= at && e.at <= hover.seen)?.at;
  const expiry = after("expiry", check.called);
  const sender = check.sender ?? {};
  return {
    moved: hover.moved,
    content: sender.content ?? NaN,
    posted: sender.posted ?? NaN,
    received: sender.received ?? NaN,
    sent: sender.sent ?? NaN,
    read: check.read,
    call: check.call,
    called: check.called,
    expiry: expiry ?? NaN,
    painted: expiry ? (after("painted", expiry) ?? NaN) : NaN,
    seen: hover.seen,
  };
}

// Each check's round trip (sent, read, written, answer come) bounds the
// offset of Wine's clock from the browser's: the median of the estimates
// and of their bounds.
function ClockOffset(timings) {
  const byId = new Map(timings.checks.map((c) => [c.id, c]));
  const offsets = [];
  const bounds = [];
  for (const check of timings.checks) {
    const answer = check.sender?.lastAnswer;
    const asked = answer && byId.get(answer.id);
    if (!asked || !asked.sender || !Number.isFinite(asked.sender.sent)) continue;
    const t1 = asked.sender.sent;
    const t4 = answer.at;
    offsets.push((asked.read - t1 + (asked.written - t4)) / 2);
    bounds.push((t4 - t1 - (asked.written - asked.read)) / 2);
  }
  return offsets.length ? { offset: Median(offsets), bound: Median(bounds), samples: offsets.length } : null;
}

function ParseHovers(stdout) {
  const hovers = [];
  const other = [];
  for (const line of stdout.split("\n")) {
    const match = /^hover (\d+): ([\d.]+) ms \(moved ([\d.]+), seen [\d.]+, the move took ([\d.]+) ms\)/
      .exec(line.trim());
    if (match) {
      const moved = Number(match[3]);
      hovers.push({ ms: Number(match[2]), moved, seen: moved + Number(match[2]), moveMs: Number(match[4]) });
    } else if (line.trim()) {
      other.push(line.trim());
    }
  }
  return { hovers, other };
}

async function Hover(bin, link, rest, bar, colour, count) {
  const result = await Wine(join(bin, "bar_on_screen_bench.exe"), [link.x, link.y, rest.x, rest.y, kRuleOffset.x,
    kRuleOffset.y, bar.width, bar.height, colour.toString(16).padStart(6, "0"), count]);
  const { hovers, other } = ParseHovers(result.stdout);
  for (const line of other) console.log("   " + line);
  return { code: result.code, hovers };
}

const bin = process.argv[2];
const hoverCount = Number(process.argv[3] ?? 20);
const resultFile = process.argv[4];
const timingsFile = process.argv[5];
if (h.kBrowser === "firefox" && timingsFile) {
  // Times to the microsecond, as the bridge's, in this profile only.
  appendFileSync(join(h.Env("KX_PROFILE"), "user.js"), 'user_pref("privacy.reduceTimerPrecision", false);\n');
}
const site = await h.StartSite();
const bar = h.BarBitmap();
const colour = bar.pixels[Math.floor(bar.height / 2) * bar.width + Math.floor(bar.width / 2)];
const browser = await h.StartBrowser(site.Url(kPage));
let code = 1;
try {
  await site.NextReport(kPage, 0, kStartMs);
  const pageAt = performance.now();
  const link = h.Centre(site.Report(kPage).spots.setup);
  const rest = h.Centre(site.Report(kPage).spots.plain);
  await h.MoveTo(rest);
  await h.Sleep(Math.max(0, kFirstHoverAfterMs - kPointerSettleMs - (performance.now() - pageAt)));
  const firstRun = await Hover(bin, link, rest, bar, colour, 1);
  const first = firstRun.hovers.length ? firstRun.hovers[0] : null;
  if (!first) {
    console.log("   no bar 2 s after the page came: waiting for the bridge");
    await h.MoveTo(rest);
    await h.MoveTo(link);
    if (!(await h.WaitForBar(bar, kStartMs))) throw new Error("no bar at all: is the bridge running?");
  }
  const run = await Hover(bin, link, rest, bar, colour, hoverCount);
  // The bridge writes its log when it ends, with the browser.
  await h.CloseBrowser().catch(() => {});
  const quit = await Promise.race([browser.exited, h.Sleep(20000).then(() => null)]);
  if (!quit) browser.child.kill("SIGTERM");
  await h.Sleep(500);
  const timings = ReadTimings(timingsFile);
  const stepsOf = (hover) => {
    const times = HoverTimes(hover, timings);
    return times ? kSteps.map(([, step]) => step(times)) : null;
  };
  const result = {
    browser: h.kBrowserName,
    times: run.hovers.map((hover) => hover.ms - kDelayMs),
    first: first ? first.ms - kDelayMs : null,
    steps: run.hovers.map(stepsOf).filter(Boolean),
    firstSteps: first ? stepsOf(first) : null,
    clocks: ClockOffset(timings),
  };
  if (result.times.length) {
    PrintTable([result]);
    PrintSteps([result]);
    console.log("");
    console.log("each: " + result.times.map((t) => t.toFixed(1)).join(", ") + " ms");
    if (result.clocks) console.log("clocks lined up over " + result.clocks.samples + " round trips");
    const slowMoves = run.hovers.filter((hover) => hover.moveMs > 1);
    if (slowMoves.length)
      console.log("SetCursorPos itself took over 1 ms: " + slowMoves.map((hover) => hover.moveMs.toFixed(1)).join(", ") + " ms");
  }
  if (resultFile) writeFileSync(resultFile, JSON.stringify(result) + "\n");
  code = run.code === 0 && result.times.length === hoverCount ? 0 : 1;
} finally {
  await h.QuitBrowser(browser);
  await site.Close();
}
process.exit(code);
