// The options page: every setting, written the moment it changes (the
// background takes it at once), shown again when another page changes one.
import { applyTexts, ask, onSettingsStored, saveSetting, text } from "../pages/common.js";
import { cleanSetting } from "../lib/settings.js";
import { kPageOps } from "../lib/messages.js";

const kBytesPerMegabyte = 1024 * 1024;
const kProblemText = {
  buttonOffSites: "problemNotAHost",
  captureOffSites: "problemNotAHostWildcard",
  captureTypes: "problemNotAType",
};

let settings = null;

// The list typed into a box, one entry a line or separated by spaces or
// commas: the valid entries kept (cleaned), the others shown as a problem.
function saveList(box) {
  const name = box.dataset.list;
  const words = box.value.split(/[\s,;]+/).filter(Boolean);
  const kept = [];
  const refused = [];
  for (const word of words) {
    const clean = cleanSetting(name, [word]);
    if (clean) kept.push(...clean.filter((each) => !kept.includes(each)));
    else refused.push(word);
  }
  const problem = document.querySelector("[data-problem=\"" + name + "\"]");
  problem.hidden = !refused.length;
  problem.textContent = refused.length ? text(kProblemText[name], refused.join(" ")) : "";
  saveSetting(name, kept);
}

function show() {
  for (const input of document.querySelectorAll("[data-setting]")) input.checked = settings[input.dataset.setting];
  for (const box of document.querySelectorAll("[data-list]")) {
    const shown = cleanSetting(box.dataset.list, box.value.split(/[\s,;]+/).filter(Boolean));
    // A box being typed in keeps its text while it means the same.
    if (document.activeElement === box && shown && shown.join() === settings[box.dataset.list].join()) continue;
    box.value = settings[box.dataset.list].join("\n");
  }
  const size = document.getElementById("captureMinBytes");
  if (document.activeElement !== size) size.value = String(Math.round((settings.captureMinBytes / kBytesPerMegabyte) * 10) / 10);
  document.getElementById("captureBypassKey").value = settings.captureBypassKey;
}

async function load() {
  const answer = await ask({ op: kPageOps.pageState });
  if (!answer) return;
  settings = answer.settings;
  show();
}

for (const input of document.querySelectorAll("[data-setting]"))
  input.addEventListener("change", () => saveSetting(input.dataset.setting, input.checked));
for (const box of document.querySelectorAll("[data-list]")) box.addEventListener("change", () => saveList(box));
document.getElementById("captureMinBytes").addEventListener("change", (event) => {
  const megabytes = Number(event.target.value);
  if (!Number.isFinite(megabytes) || megabytes < 0) return;
  saveSetting("captureMinBytes", Math.round(megabytes * kBytesPerMegabyte));
});
document.getElementById("captureBypassKey").addEventListener("change", (event) => saveSetting("captureBypassKey", event.target.value));
onSettingsStored(load);

applyTexts();
load();
