// For a benchmark only: a bridge that keeps a timing log says so in its
// answers. From then on the content scripts stamp their checks, and each
// check to the bridge carries those times, the background's own and when the
// last answer came (to line the two clocks up); the bridge writes them to
// its log. Until then nothing here runs but one test of a field.
import { kOps } from "../lib/messages.js";

let on = false;
let stamps = null;  // the last check's from its frame
let lastCheckId = null;  // the last check sent with times
let lastAnswer = null;  // {id, at} of the last answer to one
const startHooks = [];

function clock() {
  return performance.timeOrigin + performance.now();
}

function number(value) {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

export function timingOn() {
  return on;
}

// hook() once, when the bridge first says it keeps a timing log.
export function onTimingStarted(hook) {
  startHooks.push(hook);
}

export function noteAnswer(answer) {
  if (answer.timing !== true) return;
  if (answer.id === lastCheckId) lastAnswer = { id: answer.id, at: clock() };
  if (on) return;
  on = true;
  for (const hook of startHooks) hook();
}

// A frame's message as it came.
export function noteFrameMessage(message) {
  if (!on || message.op !== kOps.check) return;
  const times = message.timing && typeof message.timing === "object" ? message.timing : {};
  stamps = { event: number(times.event), content: number(times.content), posted: number(times.posted), received: clock() };
}

// The "timing" of a request about to go to the bridge, or undefined.
export function timingOf(request) {
  if (!on || request.op !== kOps.check) return undefined;
  const text = JSON.stringify({ ...stamps, sent: clock(), lastAnswer });
  stamps = null;
  lastCheckId = request.id;
  return text;
}
