// Every text the extension asks for is in its English messages, with the
// placeholders the call fills.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const kExt = fileURLToPath(new URL("../../ext/", import.meta.url));
const kMessages = JSON.parse(readFileSync(join(kExt, "_locales", "en", "messages.json"), "utf8"));

function scripts(folder) {
  return readdirSync(folder, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && entry.name.endsWith(".js"))
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name));
}

test("each text() and getMessage() call names a message and fills its placeholders", () => {
  const calls = [];
  for (const file of scripts(kExt)) {
    const source = readFileSync(file, "utf8");
    for (const match of source.matchAll(/\b(?:text|getMessage)\("(\w+)"((?:, [^,()]+(?:\([^()]*\))?)*)\)/g))
      calls.push({ file, name: match[1], filled: match[2] ? match[2].split(", ").length - 1 : 0 });
  }
  assert.ok(calls.length > 0, "no text calls found");
  for (const { file, name, filled } of calls) {
    const message = kMessages[name];
    assert.ok(message, name + " (" + file + ") is not in _locales/en/messages.json");
    assert.equal(Object.keys(message.placeholders ?? {}).length, filled, name + ": placeholders and substitutions");
  }
  const manifest = readFileSync(join(kExt, "manifest.json"), "utf8");
  for (const [, name] of manifest.matchAll(/__MSG_(\w+)__/g)) assert.ok(kMessages[name], name);
});

test("each message has a text and a description, and its placeholders appear in its text", () => {
  for (const [name, { message, description, placeholders }] of Object.entries(kMessages)) {
    assert.ok(message && typeof message === "string", name);
    assert.ok(description && typeof description === "string", name + " has no description for translators");
    const used = [...message.matchAll(/\$(\w+)\$/g)].map((m) => m[1].toLowerCase()).sort();
    assert.deepEqual(used, Object.keys(placeholders ?? {}).sort(), name);
  }
});
