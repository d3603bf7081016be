// The toolbar popup: the helper's state, the button's and capture's switches,
// the last decisions, the way to the options. Opened as a tab (tests do), it
// is for the tab the user was on before.
import { api, applyTexts, ask, onSettingsStored, saveSetting, text } from "../pages/common.js";
import { kPageOps } from "../lib/messages.js";

const kVerdictText = { offered: "verdictOffered", handedOver: "verdictHandedOver", kept: "verdictKept" };

let state = null;

// The tab the popup is about: the active one, or the one before this page
// when the popup is itself a tab.
async function pageTabId() {
  const own = await api.tabs.getCurrent();
  if (!own) {
    const [active] = await api.tabs.query({ active: true, currentWindow: true });
    return active?.id;
  }
  const others = (await api.tabs.query({ currentWindow: true })).filter((tab) => tab.id !== own.id);
  others.sort((a, b) => (b.lastAccessed ?? 0) - (a.lastAccessed ?? 0));
  return others[0]?.id;
}

function showDecisions(decisions) {
  const list = document.getElementById("decisions");
  list.replaceChildren();
  for (const { time, url, verdict, reason } of decisions) {
    const item = document.createElement("li");
    const what = document.createElement("span");
    what.className = "verdict " + verdict;
    what.textContent = text(kVerdictText[verdict]);
    const where = document.createElement("span");
    where.className = "url";
    where.textContent = url;
    where.title = url;
    const why = document.createElement("span");
    why.className = "reason";
    why.textContent = [new Date(time).toLocaleTimeString(api.i18n.getUILanguage()), reason].filter(Boolean).join(" · ");
    item.append(what, where, why);
    list.append(item);
  }
  document.getElementById("noDecisions").hidden = decisions.length > 0;
}

function show() {
  const { helper, host, settings, decisions } = state;
  const line = document.getElementById("state");
  line.textContent = helper.line;
  line.className = "state " + (helper.state === "working" ? "working" : helper.state === "starting" ? "starting" : "fault");
  document.title = text("popupTitle", helper.line);

  const here = document.getElementById("buttonHere");
  here.disabled = !host || !settings.buttonEverywhere;
  here.checked = Boolean(host) && !settings.buttonOffSites.includes(host);
  document.getElementById("buttonHereText").textContent = host ? text("settingButtonHere", host) : text("settingButtonHereNone");
  for (const input of document.querySelectorAll("[data-setting]")) input.checked = settings[input.dataset.setting];
  showDecisions(decisions);
}

async function load(refresh) {
  const tabId = await pageTabId().catch(() => undefined);
  const answer = await ask({ op: kPageOps.pageState, tabId, refresh });
  if (!answer) return;
  state = answer;
  show();
}

document.getElementById("buttonHere").addEventListener("change", (event) => {
  if (!state || !state.host) return;
  const sites = state.settings.buttonOffSites.filter((site) => site !== state.host);
  if (!event.target.checked) sites.push(state.host);
  saveSetting("buttonOffSites", sites);
});
for (const input of document.querySelectorAll("[data-setting]"))
  input.addEventListener("change", () => saveSetting(input.dataset.setting, input.checked));
document.getElementById("options").addEventListener("click", (event) => {
  event.preventDefault();
  api.runtime.openOptionsPage();
  window.close();
});
onSettingsStored(() => load(false));

applyTexts();
load(true);
