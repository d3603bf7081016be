// The link picker on a page of 1,000 links in a real browser: from the key
// that picks "Download all links with Kestrix…" in the page's menu to the
// picker's title saying every link is listed and chosen, and from the last key
// of the filter "*.zip" to the title saying 100 are shown. Measured from
// outside (the window's title, polled), so each time includes the menu, the
// frame's links collected, the tab opened and the list built. Prepared by
// tools/bench --browser; writes the figures to RESULT.json when given.
// usage: node tools/browser/pickerBench.mjs RUNS [RESULT.json]
//        node tools/browser/pickerBench.mjs --table RESULT.json...
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import * as h from "./harness.mjs";

const kStartMs = 90 * 1000;
const kLinks = 1000;
const kPage = "/many-links.html";
const kTarget = "ready <= 500 ms";

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

function printTable(results) {
  console.log("Link picker, " + kLinks + " links:");
  console.log("");
  console.log("| browser | runs | menu key to list ready: median | worst | \"*.zip\" typed to list filtered: median | worst | target |");
  console.log("|---|---|---|---|---|---|---|");
  for (const { browser, ready, filtered } of results) {
    if (!ready.length) {
      console.log("| " + browser + " | 0 | | | | | " + kTarget + " |");
      continue;
    }
    console.log("| " + browser + " | " + ready.length + " | " + median(ready).toFixed(0) + " ms | " +
      Math.max(...ready).toFixed(0) + " ms | " + median(filtered).toFixed(0) + " ms | " +
      Math.max(...filtered).toFixed(0) + " ms | " + kTarget + " |");
  }
}

if (process.argv[2] === "--table") {
  printTable(process.argv.slice(3).map((file) => JSON.parse(readFileSync(file, "utf8"))));
  process.exit(0);
}

// When the title does not come, the screen is kept beside the profile.
async function waitForTitle(start) {
  return h.WaitFor("the picker's title", async () => {
    return (await h.BrowserWindowTitles()).some((title) => title.startsWith(start)) ? performance.now() : null;
  }, 20000, 5).catch(async (error) => {
    const file = join(h.Env("KX_PROFILE"), "..", "picker-bench-failed.png");
    await h.SavePng(file).catch(() => {});
    throw new Error(error.message + " (" + JSON.stringify(await h.BrowserWindowTitles()) + "; screen in " + file + ")");
  });
}

const runs = Number(process.argv[2] ?? 5);
const resultFile = process.argv[3];
const messages = JSON.parse(readFileSync(h.kTop + "/ext/_locales/en/messages.json", "utf8"));
const title = (chosen, shown) => messages.pickerTitle.message.replace("$CHOSEN$", chosen).replace("$SHOWN$", shown);
const site = await h.StartSite();
const browser = await h.StartBrowser(site.Url(kPage + "?n=" + kLinks));
const ready = [];
const filtered = [];
let code = 1;
try {
  await site.NextReport(kPage, 0, kStartMs);
  const { plain, first } = site.Report(kPage).spots;
  // The extension and the bridge are up (and Chromium's menu entries made)
  // once the first link gets its bar.
  const bar = h.BarBitmap();
  await h.WaitFor("the first link's bar: is the bridge running?", async () => {
    await h.MoveTo(h.Centre(plain));
    await h.Sleep(300);
    await h.MoveTo(h.Centre(first));
    return h.WaitForBar(bar, 3000);
  }, kStartMs, 0);
  // A first run, not measured.
  for (let run = 0; run <= runs; ++run) {
    await h.MoveTo({ x: plain.x + plain.width - 60, y: plain.y + plain.height - 40 });
    await h.Xdotool("click", "1");
    await h.Sleep(200);
    await h.Xdotool("click", "3");
    await h.Sleep(700);
    const start = performance.now();
    await h.Xdotool("key", "d");
    const shown = await waitForTitle(title(kLinks, kLinks));
    // A new tab's keyboard may still be the address bar's for a moment.
    await h.Sleep(300);
    await h.Xdotool("type", "--delay", "20", "*.zi");
    const typed = performance.now();
    await h.Xdotool("key", "p");
    const narrowed = await waitForTitle(title(kLinks / 10, kLinks / 10));
    if (run > 0) {
      ready.push(shown - start);
      filtered.push(narrowed - typed);
    }
    await h.Xdotool("key", "ctrl+w");
    await h.Sleep(500);
  }
  printTable([{ browser: h.kBrowserName, ready, filtered }]);
  console.log("");
  console.log("each ready: " + ready.map((t) => t.toFixed(0)).join(", ") + " ms; each filtered: " +
    filtered.map((t) => t.toFixed(0)).join(", ") + " ms");
  if (resultFile) writeFileSync(resultFile, JSON.stringify({ browser: h.kBrowserName, ready, filtered }) + "\n");
  code = 0;
} finally {
  await h.QuitBrowser(browser);
  await site.Close();
}
process.exit(code);
