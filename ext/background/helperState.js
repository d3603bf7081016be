// Whether the helper works, for the toolbar button and the popup: the
// browser's word when it cannot start the bridge, and the bridge's own status
// (what its --check finds) once it answers.
import { text } from "./api.js";
import { onPortAnswered, onPortFailed, onPortOpened, send } from "./nativePort.js";
import { showProblem, showWorking } from "./status.js";
import { stateOfClosedPort, stateOfStatus } from "../lib/hostState.js";

let current = { state: "starting", detail: "" };

// The state's one line, what to do included.
export function stateLine({ state, detail }) {
  switch (state) {
    case "starting":
      return text("stateStarting");
    case "working":
      return text("stateWorking");
    case "notRegistered":
      return text("stateNotRegistered");
    case "endsAtOnce":
      return text("stateEndsAtOnce", detail);
    case "componentNotLoaded":
      return text("stateComponentNotLoaded", detail);
    default:
      return text("stateManagerNotFound", detail);
  }
}

function show(state) {
  current = Object.freeze(state);
  if (state.state === "working" || state.state === "starting") showWorking();
  else showProblem(stateLine(state));
}

// { state, detail, line } now.
export function helperState() {
  return { ...current, line: stateLine(current) };
}

// Asks the bridge again (the popup does when it opens).
export async function refreshHelperState() {
  const answer = await send({ op: "status" }, null, true);
  if (answer) show(stateOfStatus(answer));
  return helperState();
}

export function startHelperState() {
  onPortFailed((reason) => show({ state: stateOfClosedPort(reason), detail: reason }));
  // A port that answers at all has a bridge behind it; its status says more.
  onPortAnswered(() => {
    if (["starting", "notRegistered", "endsAtOnce"].includes(current.state)) show({ state: "working", detail: "" });
  });
  onPortOpened(() => {
    send({ op: "status" }, null, false).then((answer) => {
      if (answer) show(stateOfStatus(answer));
    });
  });
}
