// What the toolbar button says: nothing while the bridge works, a red "!"
// and what to do when it cannot be started.
import { action, text } from "./api.js";

const kProblemColour = "#C0282D";

let shownProblem = "";
const hooks = [];

// The fault shown now, or "" while the bridge works.
export function currentProblem() {
  return shownProblem;
}

// hook(problem) after each change; problem is "" once it works again.
export function onStatusChanged(hook) {
  hooks.push(hook);
}

export function showProblem(problem) {
  if (problem === shownProblem) return;  // the same again at each retry
  shownProblem = problem;
  console.error(problem);
  action.setBadgeBackgroundColor({ color: kProblemColour });
  action.setBadgeText({ text: "!" });
  action.setTitle({ title: problem });
  for (const hook of hooks) hook(problem);
}

export function showWorking() {
  const changed = shownProblem !== "";
  shownProblem = "";
  action.setBadgeText({ text: "" });
  action.setTitle({ title: text("actionTitle") });
  if (changed) for (const hook of hooks) hook("");
}
