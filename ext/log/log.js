// The page the toolbar button opens: the switch that turns capture on and
// off, and the last decisions, newest first.
import { mergeSettings } from "../lib/settings.js";
import { kOps } from "../lib/messages.js";

const api = globalThis.browser ?? globalThis.chrome;
const text = (name, ...substitutions) => api.i18n.getMessage(name, substitutions.map(String));

function show(entries) {
  const list = document.getElementById("decisions");
  list.replaceChildren();
  for (const decision of [...entries].reverse()) {
    const item = document.createElement("li");
    item.className = decision.verdict;
    const time = document.createElement("span");
    time.className = "time";
    time.textContent = new Date(decision.time).toLocaleTimeString();
    item.append(time, decision.line);
    list.append(item);
  }
  const empty = document.getElementById("empty");
  empty.hidden = entries.length > 0;
  empty.textContent = text("popupNoDecisions");
}

async function start() {
  document.title = text("popupDecisionsHeading");
  document.getElementById("heading").textContent = text("popupDecisionsHeading");
  document.getElementById("captureLabel").textContent = text("settingCaptureEnabled");
  const box = document.getElementById("capture");
  box.checked = mergeSettings(await api.storage.local.get("captureEnabled")).captureEnabled;
  box.addEventListener("change", () => api.storage.local.set({ captureEnabled: box.checked }));
  show(await api.runtime.sendMessage({ op: kOps.decisionLog }));
}

start();
