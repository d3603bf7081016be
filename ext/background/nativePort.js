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
const disconnectHooks = [];
const answerHooks = [];
// An answer that says so lasts as long as this bridge: the component could
// not be loaded, and every request will be refused the same way.
const kLastingFault = /^component not loaded\b/;

// hook() when the port goes; what was asked of it stays unanswered.
export function onPortClosed(hook) {
  disconnectHooks.push(hook);
}

// hook(answer) after each answer of the host.
export function onAnswered(hook) {
  answerHooks.push(hook);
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
  }
  if (!answer || typeof answer !== "object") return;
  const what = requests.get(answer.id);
  requests.delete(answer.id);
  for (const hook of answerHooks) hook(answer);
  const error = typeof answer.error === "string" ? answer.error : "";
  if (answer.ok !== true && kLastingFault.test(error)) showProblem(text("componentNotLoaded", error));
  else showWorking();
  if (answer.ok !== true) {
    console.warn("Kestrix: the bridge refused " + (what ?? "a request") + ": " + answer.error);
    return;
  }
  if (answer.leftOut > 0)
    console.warn("Kestrix: " + answer.leftOut + " link(s) could not be handed over as they are (" + what + ")");
}

// Sends one request; what names it in the log when it fails (null: hover
// traffic, not logged). Hover traffic waits for a retry already planned; a
// hand-off the user asked for (urgent) connects at once. Gives the request's
// id, or 0 when it was not sent.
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
