// The media offers' costs, measured on demand (tools/bench --browser).
//   browser: the content script's time per pointer move on a heavy page
//     (10,000 links and a playing video under an overlay, 40 elements deep)
//     in the real browser that tools/browser-env prepared: a timing script
//     put into the extension's build before the pointer script wraps its
//     mouseover handler; xdotool moves the pointer over the links and the
//     player. The page is cross-origin isolated, and Firefox's profile keeps
//     its timers' full precision, so that times well under a millisecond show.
//   observer: what the request observer keeps after the responses of an
//     hour-equivalent of a stream (10,000 one-second segments and the
//     manifests' refreshes), and the heap around it, under node.
// usage: node tools/browser/media-bench.mjs browser RESULT.json
//        node --expose-gc tools/browser/media-bench.mjs observer
//        node tools/browser/media-bench.mjs --table RESULT.json...
import { execFileSync } from "node:child_process";
import { appendFileSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import * as h from "./harness.mjs";
import { classifyResponse } from "../../ext/lib/mediaKinds.js";
import { createStreamLog } from "../../ext/lib/streamLog.js";

const kPage = "/heavy.html";
const kStartMs = 90 * 1000;
const kMoves = 1500;
const kTargetP99Ms = 0.3;

function Percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

function Median(sorted) {
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

const kTimingScript = `// Benchmark only: times the pointer script's mouseover handler, by what
// the pointer came onto (a link, the player, anything else), and hands the
// times to the page, which reports them.
"use strict";
(() => {
  const listen = kestrix.listen;
  const times = [];
  function kindOf(event) {
    const target = event.composedPath()[0];
    if (!target || !target.closest) return "other";
    if (target.closest("a[href]")) return "link";
    return target.closest(".player") ? "player" : "other";
  }
  kestrix.listen = (where, name, listener, anyEvent) => listen(where, name, name !== "mouseover" ? listener : (event) => {
    const start = performance.now();
    listener(event);
    times.push([performance.now() - start, kindOf(event)]);
  }, anyEvent);
  let sent = 0;
  setInterval(() => {
    if (times.length === sent || window !== window.top) return;
    sent = times.length;
    window.postMessage({ kxBenchTimes: JSON.stringify(times) }, "*");
  }, 1000);
})();
`;

// The extension's build with the timing script before the pointer script.
function Instrument() {
  const extension = h.Env("KX_EXTENSION");
  writeFileSync(join(extension, "content", "benchTiming.js"), kTimingScript);
  const manifestFile = join(extension, "manifest.json");
  const manifest = JSON.parse(readFileSync(manifestFile, "utf8"));
  const scripts = manifest.content_scripts[0].js;
  scripts.splice(scripts.indexOf("content/pointer.js"), 0, "content/benchTiming.js");
  writeFileSync(manifestFile, JSON.stringify(manifest, null, 2));
  if (h.kBrowser !== "firefox") return;
  const profile = h.Env("KX_PROFILE");
  const xpi = join(profile, "extensions", "browser-helper@kestrix.net.xpi");
  execFileSync("rm", ["-f", xpi]);
  execFileSync("zip", ["-q", "-X", "-r", xpi, "."], { cwd: extension });
  appendFileSync(join(profile, "user.js"), 'user_pref("privacy.reduceTimerPrecision", false);\n');
}

// The pointer's path: rows across the links, then rows across the player.
function Path(links, player) {
  const points = [];
  const across = (box, rows, count) => {
    for (let i = 0; i < count; ++i) {
      const row = Math.floor(i / (count / rows));
      const step = i % (count / rows);
      points.push({ x: box.x + 2 + Math.round(step * (box.width - 4) / (count / rows)),
        y: box.y + 4 + Math.round(row * (box.height - 8) / rows) });
    }
  };
  across({ ...links, height: Math.min(links.height, 500) }, 10, kMoves * 2 / 3);
  // Over the player: between its overlay and the overlay's label, off to
  // the links and back now and then.
  for (let i = 0; i < kMoves / 3; ++i) {
    if (i % 20 === 19) points.push({ x: links.x + 300 + (i % 200), y: links.y + 200 });
    else if (i % 2) points.push({ x: player.x + 120 + (i % 60), y: player.y + 30 + (i % 40) });
    else points.push({ x: player.x + 30 + (i % 40), y: player.y + player.height - 16 });
  }
  return points;
}

async function BrowserBench(resultFile) {
  Instrument();
  const media = join(dirname(h.Env("KX_PROFILE")), "media");
  execFileSync(join(h.kTop, "tools", "browser", "make-media"), [media]);
  const site = await h.StartSite({
    folders: { "/media/": media },
    headers: { "cross-origin-opener-policy": "same-origin", "cross-origin-embedder-policy": "require-corp" },
  });
  // 127.0.0.1, a secure context: cross-origin isolation holds, and with it
  // the timers' fine precision.
  const browser = await h.StartBrowser("http://127.0.0.1:" + site.port + kPage);
  let code = 1;
  try {
    await site.NextReport(kPage, 0, kStartMs);
    await h.Sleep(3000);
    const { spots } = site.Report(kPage);
    const points = Path(spots.links, spots.player);
    for (const point of points) await h.MoveTo(point);
    await h.Sleep(2500);
    const times = JSON.parse(site.Report(kPage).handlerTimes ?? "[]");
    const result = { browser: h.kBrowserName, moves: points.length, rows: [] };
    for (const kind of ["all", "link", "player", "other"]) {
      const sorted = times.filter(([, k]) => kind === "all" || k === kind).map(([t]) => t).sort((a, b) => a - b);
      if (sorted.length)
        result.rows.push({ kind, calls: sorted.length, median: Median(sorted), p99: Percentile(sorted, 0.99), worst: sorted.at(-1) });
    }
    PrintTable([result]);
    writeFileSync(resultFile, JSON.stringify(result) + "\n");
    code = times.length ? 0 : 1;
  } finally {
    await h.CloseBrowser().catch(() => {});
    const quit = await Promise.race([browser.exited, h.Sleep(20000).then(() => null)]);
    if (!quit) browser.child.kill("SIGTERM");
    await site.Close();
  }
  return code;
}

function PrintTable(results) {
  console.log("The content script's mouseover handler on the heavy page, by what the pointer came onto");
  console.log("(target: 99th percentile <= " + kTargetP99Ms + " ms):");
  console.log("");
  console.log("| browser | pointer moves | onto | handler calls | median | 99th percentile | worst |");
  console.log("|---|---|---|---|---|---|---|");
  const ms = (t) => t.toFixed(3) + " ms";
  for (const r of results) {
    for (const row of r.rows)
      console.log("| " + r.browser + " | " + r.moves + " | " + row.kind + " | " + row.calls + " | " + ms(row.median) + " | " +
        ms(row.p99) + " | " + ms(row.worst) + " |");
  }
}

// Responses of a DASH and an HLS stream of one-second segments, with the
// manifests fetched again every ten segments (as a live stream does).
function ObserverBench() {
  const log = createStreamLog();
  const gc = globalThis.gc ?? (() => {});
  const heap = () => {
    for (let i = 0; i < 3; ++i) gc();
    return process.memoryUsage().heapUsed;
  };
  const start = heap();
  const rows = [];
  const tab = 1;
  let time = 1_800_000_000_000;
  const observe = (url, contentType, frame) => {
    const kind = classifyResponse({ url, contentType, status: 200 });
    if (kind) log.observe(tab, frame, url, kind, (time += 500));
  };
  for (let i = 1; i <= 10000; ++i) {
    if (i % 10 === 1) {
      observe("https://cdn.example/live/stream.mpd?t=" + Math.floor(i / 10), "application/dash+xml", 0);
      observe("https://cdn.example/hls/master.m3u8", "application/vnd.apple.mpegurl", 1);
      observe("https://cdn.example/hls/v0/index.m3u8", "application/vnd.apple.mpegurl", 1);
    }
    observe("https://cdn.example/live/seg-0-" + i + ".webm", "video/webm", 0);
    observe("https://cdn.example/hls/v0/seg-" + i + ".ts", "video/mp2t", 1);
    if (i % 2000 === 0 || i === 100) rows.push({ segments: i, ...log.size(), heap: heap() - start });
  }
  console.log("The request observer after a stream's segments (two frames, one tab):");
  console.log("");
  console.log("| segments a frame | tabs | frames | items kept | heap beside the start |");
  console.log("|---|---|---|---|---|");
  for (const r of rows)
    console.log("| " + r.segments + " | " + r.tabs + " | " + r.frames + " | " + r.items + " | " +
      (r.heap / 1024).toFixed(0) + " KiB |");
  if (!globalThis.gc) console.log("\n(heap without --expose-gc: garbage included)");
}

const mode = process.argv[2];
if (mode === "--table") {
  PrintTable(process.argv.slice(3).map((file) => JSON.parse(readFileSync(file, "utf8"))));
} else if (mode === "observer") {
  ObserverBench();
} else if (mode === "browser") {
  process.exit(await BrowserBench(process.argv[3]));
} else {
  console.error("usage: media-bench.mjs browser RESULT.json | observer | --table RESULT.json...");
  process.exit(2);
}
