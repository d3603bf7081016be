// Downloads the browser starts go to the download manager when the rules
// take them and the manager can fetch the same file without the browser's
// session. The browser's download is held while we decide and cancelled
// only once the manager has said it took it; in every other case it goes on.
import { api, text } from "./api.js";
import { ask } from "./nativePort.js";
import { currentProblem } from "./status.js";
import { getSettings, settingsReady } from "./settingsStore.js";
import { logDecision } from "./decisions.js";
import { noteClick, bypassHeld } from "./clicks.js";
import { onFrameMessage } from "./framePorts.js";
import {
  fileNameOf, kAnswerTimeoutMs, kProbeTimeoutMs, probedLength, probeVerdict, ruleVerdict,
} from "../lib/captureRules.js";
import { kOps } from "../lib/messages.js";

// A download taken from the browser starts in the download manager at once,
// as it would have in the browser: the user asked for it with the click.
const kCommit = true;
// How long Chromium may take to name a download after creating it.
const kNameWaitMs = 1500;
// How long a request that sent data (POST) is remembered for its download.
const kPostMemoryMs = 60 * 1000;

const decided = new Set();  // ids of the downloads seen, each decided once
const nameWaiters = new Map();  // id -> resolve(file name) once Chromium names it
const namesGiven = new Map();  // id -> the file name Chromium gave, perhaps before anyone waited
const posted = new Map();  // URL -> when a request that sent data asked for it (or was redirected to it)
const postedRequests = new Set();  // request ids of those requests
const probing = new Map();  // URL -> the page to name as referrer, while its probe is out

function forget(map, olderThan) {
  for (const [key, when] of map) if (when < olderThan) map.delete(key);
}

function onBeforeRequest(details) {
  if (details.method === "GET" || details.method === "HEAD") return;
  const now = Date.now();
  forget(posted, now - kPostMemoryMs);
  posted.set(details.url, now);
  postedRequests.add(details.requestId);
}

function onBeforeRedirect(details) {
  if (postedRequests.has(details.requestId)) posted.set(details.redirectUrl, Date.now());
}

function onRequestDone(details) {
  postedRequests.delete(details.requestId);
}

function wasPosted(item) {
  return [item.url, item.finalUrl].some((url) => url && posted.has(url));
}

function onChanged(delta) {
  const name = delta.filename && delta.filename.current;
  if (!name || !decided.has(delta.id)) return;
  namesGiven.set(delta.id, name);
  nameWaiters.get(delta.id)?.(name);
  nameWaiters.delete(delta.id);
}

// The browser's file name: Firefox gives it at once, Chromium a moment later.
async function nameOf(item) {
  if (item.filename) return fileNameOf(item.filename);
  if (namesGiven.has(item.id)) return fileNameOf(namesGiven.get(item.id));
  const named = await new Promise((resolve) => {
    const timer = setTimeout(() => resolve(""), kNameWaitMs);
    nameWaiters.set(item.id, (name) => {
      clearTimeout(timer);
      resolve(name);
    });
  });
  if (named) return fileNameOf(named);
  const now = await current(item.id);
  if (now && now.filename) return fileNameOf(now.filename);
  try {
    return decodeURIComponent(fileNameOf(new URL(item.finalUrl || item.url).pathname));
  } catch {
    return "";
  }
}

// The probe names the page as referrer, as the download manager will. A
// fetch may name none of another origin: where the browser lets an
// extension change a request's headers (Firefox's blocking webRequest), the
// header is set on the way out; elsewhere the probe goes without one.
function onProbeHeaders(details) {
  const page = probing.get(details.url);
  if (!page || !String(details.originUrl ?? "").startsWith(api.runtime.getURL(""))) return {};
  const requestHeaders = details.requestHeaders.filter((header) => header.name.toLowerCase() !== "referer");
  requestHeaders.push({ name: "Referer", value: page });
  return { requestHeaders };
}

// The first byte of url, asked without the browser's cookies or
// credentials: what the download manager would get.
async function probe(url, page) {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, kProbeTimeoutMs);
  const started = performance.now();
  if (page) probing.set(url, page);
  try {
    const response = await fetch(url, {
      credentials: "omit",
      cache: "no-store",
      redirect: "follow",
      headers: { Range: "bytes=0-0" },
      // Never the extension's own address; onProbeHeaders names the page where it can.
      referrerPolicy: "no-referrer",
      signal: controller.signal,
    });
    const headers = response.headers;
    const answer = {
      failure: "",
      status: response.status,
      contentType: headers.get("content-type") ?? "",
      length: probedLength(response.status, headers.get("content-range"), headers.get("content-length")),
      ms: performance.now() - started,
    };
    controller.abort();  // the headers are all we need
    return answer;
  } catch {
    return { failure: timedOut ? "timeout" : "network", ms: performance.now() - started };
  } finally {
    clearTimeout(timer);
    probing.delete(url);
  }
}

// Chromium's pause stops reading the answer and its resume reads on from
// the same answer. Firefox's pause ends the request: one paused at its
// headers has no data, reads as failed and cannot be resumed, and a resume
// would ask the server again (which a one-time link refuses). Firefox's
// downloads run on while we decide.
const kCanHold = typeof api.runtime.getBrowserInfo !== "function";

// How long a call of the downloads API may take before the decision goes on
// without it (Chromium answers none while a download waits for the user).
const kCallTimeoutMs = 1000;

// The call's promise, rejected when it takes too long.
function inTime(promise, what) {
  let timer = 0;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(what + " took longer than " + kCallTimeoutMs + " ms")), kCallTimeoutMs);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

async function current(id) {
  const [now] = await inTime(api.downloads.search({ id }), "downloads.search");
  return now;
}

// Pauses the browser's download; false where it cannot be held.
async function hold(id) {
  if (!kCanHold) return false;
  try {
    await inTime(api.downloads.pause(id), "downloads.pause");
    return true;
  } catch {
    return false;
  }
}

async function release(id) {
  try {
    const now = await current(id);
    // Firefox tells a paused download as "interrupted", Chromium as "in_progress".
    if (now && now.state !== "complete" && now.paused) await inTime(api.downloads.resume(id), "downloads.resume");
  } catch (error) {
    console.warn("Kestrix: the browser's download " + id + " could not be resumed (" + error.message + ")");
  }
}

// Takes the browser's download away, leaving no file or partial file.
async function remove(id) {
  const now = await current(id);
  if (now && now.state === "complete") {
    // It finished while the manager took it (where it could not be held).
    if (now.exists !== false) await inTime(api.downloads.removeFile(id), "downloads.removeFile").catch(() => {});
  } else {
    await inTime(api.downloads.cancel(id), "downloads.cancel").catch(() => {});
  }
  await inTime(api.downloads.erase({ id }), "downloads.erase");
}

function reasonOf(verdict) {
  return text(verdict.reason, ...verdict.substitutions);
}

function keep(url, reason) {
  logDecision(url, "kept", reason);
  return false;
}

// The hand-off; true when the manager took the download and the browser's
// is gone.
async function handOver(item, url, page, name) {
  const answer = await ask(
    { op: "addTasks", page, links: [{ url, comment: name }], commit: kCommit },
    "a download taken from the browser",
    kAnswerTimeoutMs,
  );
  if (!answer) {
    if (currentProblem()) return keep(url, text("keptNoHost"));
    return keep(url, text("keptNoAnswer", kAnswerTimeoutMs / 1000));
  }
  if (answer.ok !== true) return keep(url, text("keptHostError", String(answer.error ?? "")));
  if (answer.handedOver !== true) return keep(url, text("keptNotHandedOver"));
  // The manager has it now: whatever the removal meets, the browser's download is not resumed.
  try {
    await remove(item.id);
  } catch (error) {
    console.warn("Kestrix: the browser's download " + item.id + " could not be removed (" + error.message + ")");
  }
  logDecision(url, "handedOver", text("takenHandedOver"));
  return true;
}

async function decide(item) {
  await settingsReady();
  const settings = getSettings();
  const url = item.finalUrl || item.url;
  const page = typeof item.referrer === "string" ? item.referrer : "";
  const download = {
    url,
    page,
    fileName: item.filename ? fileNameOf(item.filename) : null,
    totalBytes: item.totalBytes,
    incognito: item.incognito === true,
    ownDownload: item.byExtensionId === api.runtime.id,
    posted: wasPosted(item),
    bypassHeld: false,
  };
  const early = ruleVerdict(settings, download);
  if (!early.take) return keep(url, reasonOf(early));

  const held = await hold(item.id);
  let taken = false;
  try {
    download.fileName = await nameOf(item);
    download.bypassHeld = await bypassHeld(settings.captureBypassKey);
    const rules = ruleVerdict(settings, download);
    if (!rules.take) return keep(url, reasonOf(rules));
    const probed = await probe(url, page);
    const verdict = probeVerdict({ fileName: download.fileName, mime: item.mime, totalBytes: item.totalBytes }, probed);
    console.info("Kestrix: probe of " + url + ": " + (probed.failure || probed.status) + " in " + Math.round(probed.ms) + " ms");
    if (!verdict.take) return keep(url, reasonOf(verdict));
    const now = await current(item.id);
    if (!now || (now.state === "interrupted" && !now.paused)) return keep(url, text("keptGone"));
    if (now.state === "complete") return keep(url, text("keptFinished"));
    taken = await handOver(item, url, page, download.fileName);
    return taken;
  } catch (error) {
    return keep(url, text("keptFailure", error.message));
  } finally {
    if (held && !taken) await release(item.id);
  }
}

function onCreated(item) {
  if (decided.has(item.id)) return;
  decided.add(item.id);
  decide(item)
    .catch((error) => console.warn("Kestrix: no decision on download " + item.id + " (" + error.message + ")"))
    .finally(() => namesGiven.delete(item.id));
}

function onContentMessage(message, sender) {
  if (sender.id !== api.runtime.id || !sender.tab) return false;
  if (!message || message.op !== kOps.clickKeys) return false;
  noteClick(message);
  return false;
}

export function startCapture() {
  api.downloads.onCreated.addListener(onCreated);
  api.downloads.onChanged.addListener(onChanged);
  api.runtime.onMessage.addListener(onContentMessage);
  onFrameMessage(onContentMessage);
  const filter = { urls: ["<all_urls>"], types: ["main_frame", "sub_frame"] };
  api.webRequest.onBeforeRequest.addListener(onBeforeRequest, filter);
  api.webRequest.onBeforeRedirect.addListener(onBeforeRedirect, filter);
  api.webRequest.onCompleted.addListener(onRequestDone, filter);
  api.webRequest.onErrorOccurred.addListener(onRequestDone, filter);
  if (api.runtime.getManifest().permissions?.includes("webRequestBlocking"))
    api.webRequest.onBeforeSendHeaders.addListener(onProbeHeaders, { urls: ["<all_urls>"], types: ["xmlhttprequest"] },
      ["blocking", "requestHeaders"]);
}
