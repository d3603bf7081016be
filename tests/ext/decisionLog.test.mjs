// The ring of the last decisions.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createDecisionLog, kDecisionLogLimit } from "../../ext/lib/decisionLog.js";

function decision(n, verdict = "offered") {
  return { time: 1000 + n, url: "https://example.com/" + n + ".zip", verdict, reason: "reason " + n };
}

test("keeps the last 100 decisions, oldest first, through many wraps", () => {
  assert.equal(kDecisionLogLimit, 100);
  const log = createDecisionLog();
  assert.deepEqual(log.entries(), []);
  for (let n = 0; n < 99; n++) assert.ok(log.add(decision(n)));
  assert.deepEqual(log.entries().map((d) => d.time), Array.from({ length: 99 }, (_, n) => 1000 + n));
  for (const total of [100, 101, 250, 1000]) {
    while (log.entries().length < 100 || log.entries().at(-1).time < 1000 + total - 1)
      log.add(decision(log.entries().at(-1).time - 999));
    const times = log.entries().map((d) => d.time);
    assert.deepEqual(times, Array.from({ length: 100 }, (_, n) => 1000 + total - 100 + n), "after " + total);
  }
  log.clear();
  assert.deepEqual(log.entries(), []);
});

test("a small ring keeps its own limit", () => {
  const log = createDecisionLog(3);
  for (let n = 0; n < 5; n++) log.add(decision(n));
  assert.deepEqual(log.entries().map((d) => d.url), [2, 3, 4].map((n) => "https://example.com/" + n + ".zip"));
});

test("a malformed decision is refused and keeps nothing; what is kept cannot be changed", () => {
  const log = createDecisionLog();
  const cases = [
    { ...decision(1), verdict: "maybe" },
    { ...decision(1), time: NaN },
    { ...decision(1), time: "1000" },
    { ...decision(1), url: undefined },
  ];
  for (const bad of cases) assert.equal(log.add(bad), false, JSON.stringify(bad));
  assert.deepEqual(log.entries(), []);
  for (const verdict of ["offered", "handedOver", "kept"]) assert.ok(log.add(decision(2, verdict)));
  assert.ok(log.add({ ...decision(3), reason: undefined }));
  assert.equal(log.entries().at(-1).reason, "");
  assert.throws(() => {
    log.entries()[0].verdict = "kept";
  }, TypeError);
  assert.equal(log.entries()[0].verdict, "offered");
});
