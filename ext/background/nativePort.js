// Owns the one port to the native messaging host "net.kestrix.bridge", which
// drives the download manager's component. Connects again after a fault,
// waiting longer each time, and logs what the host refused.
import { api, text } from "./api.js";
import { showProblem, showWorking } from "./status.js";

export const kHostName = "net.kestrix.bridge";
const kFirstRetryMs = 1000;
const kLastRetryMs = 60 * 1000;

let port = null;
let answered = false;  // the current port has answered at least once
let retryMs = kFirstRetryMs;
let retryTimer = 0;
let nextId = 1;
const requests = new Map();  // id -> what was asked, for the log
const waiting = new Map();  // id -> resolve(answer | null) of ask()
const disconnectHooks = [];

// hook() when the port goes; what was asked of it stays unanswered.
export function onPortClosed(hook) {
  disconnectHooks.push(hook);
}

export function connect() {
  clearTimeout(retryTimer);
  retryTimer = 0;
  answered = false;
  port = api.runtime.connectNative(kHostName);
  port.onMessage.addListener(onAnswer);
  port.onDisconnect.addListener(onDisconnect);
}

function onDisconnect(closed) {
  const error = closed.error ?? api.runtime.lastError;
  const reason = error && error.message ? error.message : text("reasonHostEnded");
  if (closed === port) port = null;
  for (const [id, what] of requests) console.warn("Kestrix: no answer to " + what + " (" + id + ")");
  requests.clear();
  for (const resolve of waiting.values()) resolve(null);
  waiting.clear();
  for (const hook of disconnectHooks) hook();
  if (answered) console.warn("Kestrix: the bridge went away (" + reason + "); connecting again");
  else showProblem(text("missingHost", kHostName, reason));
  retryTimer = setTimeout(connect, retryMs);
  retryMs = Math.min(retryMs * 2, kLastRetryMs);
}

function onAnswer(answer) {
  if (!answered) {
    answered = true;
    retryMs = kFirstRetryMs;
    showWorking();
  }
  if (!answer || typeof answer !== "object") return;
  const what = requests.get(answer.id);
  requests.delete(answer.id);
  waiting.get(answer.id)?.(answer);
  waiting.delete(answer.id);
  if (answer.ok !== true) {
    console.warn("Kestrix: the bridge refused " + (what ?? "a request") + ": " + answer.error);
    return;
  }
  if (answer.leftOut > 0)
    console.warn("Kestrix: " + answer.leftOut + " link(s) could not be handed over as they are (" + what + ")");
}

// Sends one request and gives its id (0: not sent); what names it in the
// log when it fails (null: hover traffic, not logged). Hover traffic waits for a retry already planned; a
// hand-off the user asked for (urgent) connects at once.
export function send(request, what, urgent) {
  if (!port) {
    if (retryTimer && !urgent) return 0;
    connect();
  }
  const id = nextId++;
  request.id = id;
  try {
    port.postMessage(request);
  } catch (error) {
    // The host went away and onDisconnect is still to come.
    console.warn("Kestrix: not sent (" + error.message + ")");
    return 0;
  }
  if (what) requests.set(id, what);
  return id;
}

// Sends one request at once and resolves with its answer, or with null when
// it could not be sent, the host went away or timeoutMs passed first.
export function ask(request, what, timeoutMs) {
  const id = send(request, what, true);
  if (!id) return Promise.resolve(null);
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      waiting.delete(id);
      resolve(null);
    }, timeoutMs);
    waiting.set(id, (answer) => {
      clearTimeout(timer);
      resolve(answer);
    });
  });
}
