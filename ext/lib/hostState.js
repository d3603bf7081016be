// The helper's state in one word, from what the browser and the bridge say:
// the popup shows it with what to do.
//   starting          no answer yet
//   working           the bridge answers and the component works
//   notRegistered     the browser cannot start the bridge: no host manifest for it
//   endsAtOnce        the bridge starts but ends before it answers
//   componentNotLoaded  the bridge answers without the component
//   managerNotFound   the component is there, the download manager is not

export const kHostStates = Object.freeze(["starting", "working", "notRegistered", "endsAtOnce",
  "componentNotLoaded", "managerNotFound"]);

// Chromium: "Specified native messaging host not found." / "Access to the
// specified native messaging host is forbidden."; Firefox: "No such native
// application net.kestrix.bridge". Anything else (Chromium's "Native host has
// exited.", Firefox's "An unexpected error occurred") means it started.
const kNotRegistered = /not found|no such native application|forbidden|not allowed/i;

// The state when the port closed before any answer, from the browser's reason.
export function stateOfClosedPort(reason) {
  return kNotRegistered.test(String(reason ?? "")) ? "notRegistered" : "endsAtOnce";
}

function finding(findings, name) {
  return findings.find((each) => each && typeof each === "object" && each.name === name);
}

// { state, detail } from the answer to a status request. A bridge that does
// not know the request (an older one) answered, so it works.
export function stateOfStatus(answer) {
  if (!answer || typeof answer !== "object") return { state: "working", detail: "" };
  if (answer.ok !== true) {
    const error = String(answer.error ?? "");
    if (error.startsWith("component not loaded")) return { state: "componentNotLoaded", detail: error };
    return { state: "working", detail: "" };
  }
  const findings = Array.isArray(answer.findings) ? answer.findings : [];
  for (const [name, state] of [["library.component", "componentNotLoaded"], ["library.xpcom", "componentNotLoaded"],
    ["component", "componentNotLoaded"], ["install", "managerNotFound"], ["agent", "managerNotFound"]]) {
    const found = finding(findings, name);
    if (found && found.ok === false) return { state, detail: String(found.text ?? "") };
  }
  return { state: "working", detail: "" };
}
