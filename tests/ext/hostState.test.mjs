// The helper's state from the browser's reason and the bridge's status answer.
import { test } from "node:test";
import assert from "node:assert/strict";
import { stateOfClosedPort, stateOfStatus } from "../../ext/lib/hostState.js";

test("a port that closed before answering: not registered, or ended at once", () => {
  const cases = [
    ["Specified native messaging host not found.", "notRegistered"],
    ["Access to the specified native messaging host is forbidden.", "notRegistered"],
    ["No such native application net.kestrix.bridge", "notRegistered"],
    ["Native host has exited.", "endsAtOnce"],
    ["An unexpected error occurred", "endsAtOnce"],
    ["", "endsAtOnce"],
    [undefined, "endsAtOnce"],
  ];
  for (const [reason, state] of cases) assert.equal(stateOfClosedPort(reason), state, String(reason));
});

function status(failing) {
  const names = ["host.firefox", "host.chrome", "host.chromium", "host.edge", "host.brave", "host.opera",
    "library.component", "library.xpcom", "component", "install", "settings", "siteRules", "agent", "later.one"];
  return {
    id: 4,
    ok: true,
    ready: failing.length === 0,
    findings: names.map((name) => ({ name, ok: !failing.includes(name), text: name + " text", fix: "" })),
  };
}

test("the bridge's status: the first fault that stops the helper, or working", () => {
  const cases = [
    [status([]), { state: "working", detail: "" }],
    // Another browser's key, the settings or the site rules do not stop this one.
    [status(["host.edge", "host.opera", "settings", "siteRules", "later.one"]), { state: "working", detail: "" }],
    [status(["library.component", "component", "install"]), { state: "componentNotLoaded", detail: "library.component text" }],
    [status(["component"]), { state: "componentNotLoaded", detail: "component text" }],
    [status(["install", "settings", "agent"]), { state: "managerNotFound", detail: "install text" }],
    [status(["agent"]), { state: "managerNotFound", detail: "agent text" }],
    [{ id: 4, ok: false, error: "component not loaded: KestrixComponent.dll: error 126" },
      { state: "componentNotLoaded", detail: "component not loaded: KestrixComponent.dll: error 126" }],
    // An older bridge that knows no status answered: it works.
    [{ id: 4, ok: false, error: "unknown op" }, { state: "working", detail: "" }],
    [{ id: 4, ok: true, findings: "not a list" }, { state: "working", detail: "" }],
    [{ id: 4, ok: true, findings: [null, 3, { name: "install", ok: false }] }, { state: "managerNotFound", detail: "" }],
    [null, { state: "working", detail: "" }],
  ];
  for (const [answer, expected] of cases) assert.deepEqual(stateOfStatus(answer), expected, JSON.stringify(answer));
});
