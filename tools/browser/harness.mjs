// What the real-browser tests, the demo and the benchmark share: the sample
// site's server, Firefox with the run's profile, the X pointer and keys
// (xdotool), screenshots and the bar's pixels, the stand-in agent's journal
// and the processes of the run. Set up by tools/firefox-env, which exports
// the paths; the display is tools/wine-env's.
import { spawn, execFile } from "node:child_process";
import { createServer } from "node:http";
import { readFileSync, existsSync, readdirSync, readlinkSync } from "node:fs";
import { join, normalize, extname, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);
export const kTop = normalize(join(dirname(fileURLToPath(import.meta.url)), "..", ".."));
export const kSiteDir = join(kTop, "tests", "browser", "site");
// The sample install's site rules admit download links on example.com
// pages; Firefox resolves every host name to 127.0.0.1 (tools/browser/user.js).
export const kSiteHost = "www.example.com";

export function Env(name) {
  const value = process.env[name];
  if (!value) throw new Error(name + " is not set: source tools/wine-env and tools/firefox-env first");
  return value;
}

export function Sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export async function WaitFor(what, probe, timeoutMs, everyMs = 20) {
  const start = performance.now();
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (performance.now() - start > timeoutMs) throw new Error("timed out after " + timeoutMs + " ms: " + what);
    await Sleep(everyMs);
  }
}

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".webm": "video/webm",
  ".ogg": "audio/ogg",
  ".mpd": "application/dash+xml",
  ".m3u8": "application/vnd.apple.mpegurl",
  ".png": "image/png",
};

// The sample site on 127.0.0.1 at a free port; pages post their layout and
// field to /report, kept per path. options.folders: more folders, by the path
// they are served under ({"/media/": dir}); options.headers: more response
// headers for every page; options.serve(request, response, path), when
// given, answers first: true when it did.
export async function StartSite(options = {}) {
  const reports = new Map();
  const waiters = new Set();
  const folders = Object.entries(options.folders ?? {});
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://localhost").pathname;
    if (request.method === "POST" && path === "/report") {
      let body = "";
      request.setEncoding("utf8");
      request.on("data", (chunk) => {
        body += chunk;
        if (body.length > 1 << 20) request.destroy();
      });
      request.on("end", () => {
        try {
          const report = JSON.parse(body);
          const previous = reports.get(report.path) ?? {};
          reports.set(report.path, Object.assign(previous, report));
          for (const wake of waiters) wake();
        } catch {
          // Not a report: nothing to keep.
        }
        response.writeHead(204).end();
      });
      return;
    }
    if (options.serve && options.serve(request, response, path)) return;
    const [prefix, folder] = folders.find(([prefix]) => path.startsWith(prefix)) ?? ["/", kSiteDir];
    const file = normalize(join(folder, path.slice(prefix.length)));
    if (request.method !== "GET" || !file.startsWith(folder + "/") || !existsSync(file) || !kTypes[extname(file)]) {
      response.writeHead(404, { "content-type": "text/plain" }).end("not here\n");
      return;
    }
    response.writeHead(200, { "content-type": kTypes[extname(file)], "cache-control": "no-store", ...options.headers });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = server.address().port;
  return {
    port,
    Url(path) {
      return "http://" + kSiteHost + ":" + port + path;
    },
    Report(path) {
      return reports.get(path);
    },
    // Forgets what the page at path reported, before it loads again.
    Forget(path) {
      reports.delete(path);
    },
    // The next report of the page at path after the one with serial `after`.
    async NextReport(path, after, timeoutMs) {
      return WaitFor("a report of " + path, () => {
        const report = reports.get(path);
        return report && report.serial > after ? report : null;
      }, timeoutMs);
    },
    Close() {
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

export async function Xdotool(...args) {
  await run("xdotool", args.map(String), { env: process.env });
}

export async function MoveTo(point) {
  await Xdotool("mousemove", point.x, point.y);
}

export function Centre(spot) {
  return { x: spot.x + Math.floor(spot.width / 2), y: spot.y + Math.floor(spot.height / 2) };
}

// A screenshot of the whole screen: width, height and 0xRRGGBB pixels.
// Now and then, while a browser maps its first windows, the X server refuses
// one capture (BadMatch on GetImage, BadWindow for a window going away):
// the next one is good.
export async function Screenshot() {
  for (let attempt = 1; ; ++attempt) {
    try {
      const { stdout } = await run("xwd", ["-root", "-silent", "-display", Env("DISPLAY")], {
        encoding: "buffer",
        maxBuffer: 64 << 20,
      });
      return ParseXwd(stdout);
    } catch (error) {
      if (attempt >= 3 || !/BadMatch|BadWindow/.test(String(error.stderr ?? error.message))) throw error;
      await Sleep(50);
    }
  }
}

// XWD: a header of big-endian 32-bit fields, the window name, the colour
// map, then rows of pixels (ZPixmap of 24 or 32 bits a pixel).
export function ParseXwd(bytes) {
  const field = (i) => bytes.readUInt32BE(i * 4);
  const headerSize = field(0);
  const width = field(4);
  const height = field(5);
  const byteOrder = field(7);
  const bitsPerPixel = field(11);
  const bytesPerLine = field(12);
  const colours = field(19);
  const masks = [field(14), field(15), field(16)];
  if (field(2) !== 2 || (bitsPerPixel !== 24 && bitsPerPixel !== 32))
    throw new Error("xwd: unexpected pixel format " + [field(2), bitsPerPixel].join(","));
  const size = bitsPerPixel / 8;
  const shift = (mask) => 31 - Math.clz32(mask & -mask);
  const [redShift, greenShift, blueShift] = masks.map(shift);
  const start = headerSize + colours * 12;
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = start + y * bytesPerLine + x * size;
      const value = byteOrder === 0 ? bytes.readUIntLE(at, size) : bytes.readUIntBE(at, size);
      pixels[y * width + x] =
        (((value & masks[0]) >>> redShift) << 16) | (((value & masks[1]) >>> greenShift) << 8) |
        ((value & masks[2]) >>> blueShift);
    }
  }
  return { width, height, pixels };
}

// A 24-bit BMP file (as the sample install's bars are) as 0xRRGGBB pixels.
export function ReadBmp(file) {
  const bytes = readFileSync(file);
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const rawHeight = bytes.readInt32LE(22);
  if (bytes.readUInt16LE(28) !== 24) throw new Error(file + ": not a 24-bit bitmap");
  const height = Math.abs(rawHeight);
  const stride = (width * 3 + 3) & ~3;
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; ++y) {
    const row = rawHeight > 0 ? height - 1 - y : y;
    for (let x = 0; x < width; ++x) {
      const at = offset + row * stride + x * 3;
      pixels[y * width + x] = (bytes[at + 2] << 16) | (bytes[at + 1] << 8) | bytes[at];
    }
  }
  return { width, height, pixels };
}

export function BarBitmap() {
  return ReadBmp(join(Env("KX_INSTALL"), "Languages", "English", "bar-normal.bmp"));
}

function Matches(shot, picture, left, top) {
  if (left < 0 || top < 0 || left + picture.width > shot.width || top + picture.height > shot.height) return false;
  for (let y = 0; y < picture.height; ++y)
    for (let x = 0; x < picture.width; ++x)
      if (shot.pixels[(top + y) * shot.width + left + x] !== picture.pixels[y * picture.width + x]) return false;
  return true;
}

// Where the picture stands on the screenshot (its top-left corner), or null.
export function FindPicture(shot, picture) {
  const first = picture.pixels[0];
  for (let top = 0; top + picture.height <= shot.height; ++top)
    for (let left = 0; left + picture.width <= shot.width; ++left)
      if (shot.pixels[top * shot.width + left] === first && Matches(shot, picture, left, top)) return { x: left, y: top };
  return null;
}

// Polls the screen until the bar shows; its place and when it was first seen.
export async function WaitForBar(bar, timeoutMs) {
  const start = performance.now();
  for (;;) {
    const shot = await Screenshot();
    const at = FindPicture(shot, bar);
    if (at) return { ...at, ms: performance.now() - start };
    if (performance.now() - start > timeoutMs) return null;
  }
}

export async function BarShown(bar) {
  return FindPicture(await Screenshot(), bar);
}

// Waits until the bar has been gone for a while, or null when it stays.
export async function WaitForNoBar(bar, timeoutMs) {
  const start = performance.now();
  for (;;) {
    if (!(await BarShown(bar))) return { ms: performance.now() - start };
    if (performance.now() - start > timeoutMs) return null;
    await Sleep(20);
  }
}

// Saves a PNG of the screen; the capture holds no pointer, so an arrow is
// drawn where it rests, when given.
export async function SavePng(file, pointer) {
  const arrow = pointer
    ? ["-fill", "black", "-stroke", "white", "-strokewidth", "1", "-draw", "polygon " +
        [[0, 0], [0, 17], [4, 13], [7, 20], [10, 19], [7, 12], [12, 12]]
          .map(([x, y]) => pointer.x + x + "," + (pointer.y + y)).join(" ")]
    : [];
  await new Promise((resolve, reject) => {
    const xwd = spawn("xwd", ["-root", "-silent", "-display", Env("DISPLAY")], { stdio: ["ignore", "pipe", "inherit"] });
    const convert = spawn("/usr/bin/convert", ["xwd:-", ...arrow, "png:" + file], { stdio: ["pipe", "ignore", "inherit"] });
    xwd.stdout.pipe(convert.stdin);
    convert.on("exit", (code) => (code === 0 ? resolve() : reject(new Error("convert failed: " + code))));
  });
}

// The stand-in agent's journal (harness/agent/StandInAgent.h): one event a
// line, each text as "[length]text" or null.
export function ReadJournal() {
  const file = Env("KX_AGENT_JOURNAL");
  if (!existsSync(file)) return [];
  return readFileSync(file, "utf8").split("\n").filter(Boolean).map(ParseJournalLine);
}

export function ParseJournalLine(line) {
  const space = line.indexOf(" ");
  const name = space < 0 ? line : line.slice(0, space);
  let at = space < 0 ? line.length : space + 1;
  const texts = [];
  while (at < line.length && (line[at] === "[" || line.startsWith("null", at))) {
    if (line[at] === "[") {
      const close = line.indexOf("]", at);
      const length = Number(line.slice(at + 1, close));
      texts.push(line.substr(close + 1, length));
      at = close + 1 + length + 1;
    } else {
      texts.push(null);
      at += 5;
    }
  }
  const rest = line.slice(Math.min(at, line.length)).trim();
  if (name === "QueueTask") return { name, url: texts[0], comment: texts[3], page: texts[4], rest, line };
  if (name === "CommitBatch") return { name, commit: rest, line };
  return { name, line };
}

export const kBrowser = process.env.KX_BROWSER ?? "firefox";
export const kBrowserName = { firefox: "Firefox ESR", chromium: "Chromium" }[kBrowser] ?? kBrowser;

// extraStdio: more pipes after standard error (a remote control's).
function Spawn(program, args, env, extraStdio = []) {
  const child = spawn(program, args, { env, stdio: ["ignore", "pipe", "pipe", ...extraStdio] });
  const output = [];
  const keep = (chunk) => {
    output.push(chunk.toString());
    if (output.length > 2000) output.shift();
  };
  child.stdout.on("data", keep);
  child.stderr.on("data", keep);
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  return { child, exited, output };
}

// The titles of the browser's windows (each its selected tab's title and the
// browser's name); the display has no window manager to say which is active.
export async function BrowserWindowTitles() {
  try {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "(Mozilla Firefox|Chromium)$"], { env: process.env });
    const titles = [];
    for (const id of stdout.split("\n").filter(Boolean)) {
      const { stdout: title } = await run("xdotool", ["getwindowname", id], { env: process.env });
      titles.push(title.trim());
    }
    return titles;
  } catch {
    return [];
  }
}

// Firefox with the run's profile and HOME, opening url; extra: more
// arguments and pipes.
export async function StartFirefox(url, extra = {}) {
  const env = { ...process.env, HOME: Env("KX_BROWSER_HOME"), MOZ_CRASHREPORTER_DISABLE: "1" };
  return Spawn(
    "firefox-esr",
    ["--no-remote", "--new-instance", "--profile", Env("KX_PROFILE"), "--width", "1024", "--height", "740",
      ...(extra.args ?? []), url],
    env,
    extra.stdio,
  );
}

// Chromium with the run's user data folder and HOME and the unpacked
// extension, opening url. Every host name resolves to 127.0.0.1, as in
// Firefox's profile; as root Chromium runs only without its sandbox.
export async function StartChromium(url, extra = {}) {
  const env = { ...process.env, HOME: Env("KX_BROWSER_HOME") };
  const args = [
    "--user-data-dir=" + Env("KX_PROFILE"),
    "--load-extension=" + Env("KX_EXTENSION"),
    "--host-resolver-rules=MAP * 127.0.0.1",
    // No infobar about the flag above or --no-sandbox, which would move the
    // page down after it loaded.
    "--test-type",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-translate",
    "--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication",
    "--password-store=basic",
    "--force-device-scale-factor=1",
    "--disable-smooth-scrolling",
    // Sample clips play as they load, as in Firefox's profile.
    "--autoplay-policy=no-user-gesture-required",
    "--window-position=0,0",
    "--window-size=1024,740",
    // The extension's console on standard error, as Firefox writes it on
    // standard output (tools/browser/user.js).
    "--enable-logging=stderr",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  // The site counts as secure: Chromium holds a download of an archive from
  // an http:// server until the user confirms it.
  args.push("--unsafely-treat-insecure-origin-as-secure=" + new URL(url).origin);
  args.push(...(extra.args ?? []), url);
  return Spawn("chromium", args, env, extra.stdio);
}

// The run's browser (tools/browser-env's KX_BROWSER), opening url.
export function StartBrowser(url, extra = {}) {
  return kBrowser === "chromium" ? StartChromium(url, extra) : StartFirefox(url, extra);
}

// Ends the browser (when it still runs) and the site: what a run of cases
// leaves behind.
export async function EndBrowserAndSite(browser, site) {
  if (browser && browser.child.exitCode === null && browser.child.signalCode === null) {
    browser.child.kill("SIGTERM");
    await browser.exited;
  }
  if (site) await site.Close();
}

// Closes the browser as its user would, from the keyboard: Firefox quits;
// Chromium closes its one window, and with it ends.
export const kCloseKeys = kBrowser === "chromium" ? "ctrl+shift+w" : "ctrl+q";
export async function CloseBrowser() {
  await Xdotool("key", kCloseKeys);
}

// Closes the browser from the keyboard, and ends it when it has not gone
// within 20 s.
export async function QuitBrowser(browser) {
  await CloseBrowser().catch(() => {});
  const quit = await Promise.race([browser.exited, Sleep(20000).then(() => null)]);
  if (!quit) browser.child.kill("SIGTERM");
}

// Processes whose command line mentions text, other than this one.
export function ProcessesNaming(text) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      const command = readFileSync("/proc/" + entry + "/cmdline", "utf8").replace(/\0/g, " ");
      if (command.includes(text)) found.push({ pid: Number(entry), command: command.trim() });
    } catch {
      // The process ended meanwhile.
    }
  }
  return found;
}

// Processes whose environment carries WINEPREFIX=prefix: the Wine programs
// of the run, wineserver included.
export function WineProcesses(prefix) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const environ = readFileSync("/proc/" + entry + "/environ", "utf8").split("\0");
      if (!environ.includes("WINEPREFIX=" + prefix)) continue;
      const command = readFileSync("/proc/" + entry + "/cmdline", "utf8").replace(/\0/g, " ").trim();
      found.push({ pid: Number(entry), command, exe: SafeReadlink("/proc/" + entry + "/exe") });
    } catch {
      // The process ended meanwhile.
    }
  }
  return found;
}

// The bridges of this run (its prefix): other runs on the machine may have
// theirs.
export function BridgeProcesses() {
  return WineProcesses(Env("WINEPREFIX")).filter((p) => /KestrixBridge\.exe/i.test(p.command));
}

function SafeReadlink(path) {
  try {
    return readlinkSync(path);
  } catch (error) {
    return "";
  }
}
