// Owns the one port to the native messaging host "net.kestrix.bridge", which
// drives the download manager's component. Connects again after a fault,
// waiting longer each time, and logs what the host refused.
import { api, text } from "./api.js";
import { noteAnswer, timingOf } from "./timing.js";

export const kHostName = "net.kestrix.bridge";
const kFirstRetryMs = 1000;
const kLastRetryMs = 60 * 1000;

let port = null;
let answered = false;  // the current port has answered at least once
let retryMs = kFirstRetryMs;
let retryTimer = 0;
let nextId = 1;
const requests = new Map();  // id -> { what, resolve }: what names it in the log
const disconnectHooks = [];
const failedHooks = [];
const answeredHooks = [];
const openedHooks = [];

// hook() when the port goes; what was asked of it stays unanswered.
export function onPortClosed(hook) {
  disconnectHooks.push(hook);
}

// hook(reason) when a port closes before its first answer: the host could not
// be started or ended at once; reason is the browser's.
export function onPortFailed(hook) {
  failedHooks.push(hook);
}

// hook() after each connect: the port may take requests.
export function onPortOpened(hook) {
  openedHooks.push(hook);
}

// hook() at a port's first answer.
export function onPortAnswered(hook) {
  answeredHooks.push(hook);
}

export function connect() {
  clearTimeout(retryTimer);
  retryTimer = 0;
  answered = false;
  port = api.runtime.connectNative(kHostName);
  port.onMessage.addListener(onAnswer);
  port.onDisconnect.addListener(onDisconnect);
  for (const hook of openedHooks) hook();
}

function onDisconnect(closed) {
  const error = closed.error ?? api.runtime.lastError;
  const reason = error && error.message ? error.message : text("reasonHostEnded");
  if (closed === port) port = null;
  for (const [id, { what, resolve }] of requests) {
    if (what) console.warn("Kestrix: no answer to " + what + " (" + id + ")");
    resolve(null);
  }
  requests.clear();
  for (const hook of disconnectHooks) hook();
  if (answered) {
    console.warn("Kestrix: the bridge went away (" + reason + "); connecting again");
  } else {
    console.error(text("missingHost", kHostName, reason));
    for (const hook of failedHooks) hook(reason);
  }
  retryTimer = setTimeout(connect, retryMs);
  retryMs = Math.min(retryMs * 2, kLastRetryMs);
}

function onAnswer(answer) {
  if (!answered) {
    answered = true;
    retryMs = kFirstRetryMs;
    for (const hook of answeredHooks) hook();
  }
  if (!answer || typeof answer !== "object") return;
  noteAnswer(answer);
  const { what, resolve } = requests.get(answer.id) ?? {};
  requests.delete(answer.id);
  resolve?.(answer);
  if (answer.ok !== true) {
    console.warn("Kestrix: the bridge refused " + (what ?? "a request") + ": " + answer.error);
    return;
  }
  if (answer.leftOut > 0)
    console.warn("Kestrix: " + answer.leftOut + " link(s) could not be handed over as they are (" + what + ")");
}

// Sends one request; what names it in the log when it fails (null: hover
// traffic, not logged). Hover traffic waits for a retry already planned; a
// hand-off the user asked for (urgent) connects at once. Resolves to the
// answer, or null when none comes (not sent, or the port went).
export function send(request, what, urgent) {
  if (!port) {
    if (retryTimer && !urgent) return Promise.resolve(null);
    connect();
  }
  const id = nextId++;
  request.id = id;
  const timing = timingOf(request);
  if (timing) request.timing = timing;
  try {
    port.postMessage(request);
  } catch (error) {
    // The host went away and onDisconnect is still to come.
    console.warn("Kestrix: not sent (" + error.message + ")");
    return Promise.resolve(null);
  }
  return new Promise((resolve) => requests.set(id, { what, resolve }));
}

// Sends one request at once and resolves with its answer, or with null when
// none comes within timeoutMs (or at all).
export function ask(request, what, timeoutMs) {
  let timer = 0;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve(null), timeoutMs);
  });
  return Promise.race([send(request, what, true), late]).finally(() => clearTimeout(timer));
}
