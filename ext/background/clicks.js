// The keys held at the user's last click on a page, as the content scripts
// report them: a download that click starts stays with the browser while
// the bypass key is held.
import { kBypassKeys } from "../lib/settings.js";

// How long after a click the download it started may begin.
const kClickWindowMs = 10 * 1000;
// How long a download waits for the report of the click that started it.
const kReportWaitMs = 150;

let lastClick = null;  // {time, keys: Set of the keys held}
const clickWaiters = [];

export function noteClick(message) {
  const keys = new Set(kBypassKeys.filter((key) => key !== "none" && message[key] === true));
  lastClick = { time: Date.now(), keys };
  for (const wake of clickWaiters.splice(0)) wake();
}

// Whether key was held at the click that started a download just now. The
// click's report may come a moment after the download.
export async function bypassHeld(key) {
  if (key === "none") return false;
  if (!lastClick || Date.now() - lastClick.time > kClickWindowMs) {
    await new Promise((resolve) => {
      clickWaiters.push(resolve);
      setTimeout(resolve, kReportWaitMs);
    });
  }
  return Boolean(lastClick && Date.now() - lastClick.time <= kClickWindowMs && lastClick.keys.has(key));
}
