// Every language of the extension has exactly the English messages, with the
// same placeholders, and the pages name only messages that exist.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const kExt = fileURLToPath(new URL("../../ext/", import.meta.url));
const kLocales = join(kExt, "_locales");
const kLanguages = ["de", "en", "es", "fr", "ja", "ko", "pt_BR", "ru", "zh_CN", "zh_TW"];

function messagesOf(locale) {
  return JSON.parse(readFileSync(join(kLocales, locale, "messages.json"), "utf8"));
}

const kEnglish = messagesOf("en");

function placeholdersUsed(message) {
  return [...message.matchAll(/\$(\w+)\$/g)].map((match) => match[1].toLowerCase()).sort();
}

test("the ten languages are there", () => {
  assert.deepEqual(readdirSync(kLocales).sort(), kLanguages);
});

for (const locale of kLanguages.filter((each) => each !== "en")) {
  test(locale + ": the English keys, no others, the same placeholders, the product name kept", () => {
    const messages = messagesOf(locale);
    const missing = Object.keys(kEnglish).filter((name) => !Object.hasOwn(messages, name));
    const extra = Object.keys(messages).filter((name) => !Object.hasOwn(kEnglish, name));
    assert.deepEqual({ missing, extra }, { missing: [], extra: [] });
    for (const [name, english] of Object.entries(kEnglish)) {
      const { message, placeholders } = messages[name];
      assert.ok(typeof message === "string" && message.trim(), locale + " " + name + " has no text");
      assert.deepEqual(placeholders ?? {}, english.placeholders ?? {}, locale + " " + name + ": placeholder definitions");
      assert.deepEqual(placeholdersUsed(message), placeholdersUsed(english.message), locale + " " + name + ": placeholders in the text");
      for (const product of ["Kestrix", "KestrixBridge.exe --register", "KestrixBrowserHelper.msi"])
        if (english.message.includes(product)) assert.ok(message.includes(product), locale + " " + name + " lost \"" + product + "\"");
    }
  });
}

test("the pages' data-text, data-title and data-placeholder name English messages", () => {
  const pages = readdirSync(kExt, { withFileTypes: true, recursive: true })
    .filter((entry) => entry.isFile() && entry.name.endsWith(".html"))
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name));
  assert.ok(pages.length >= 3, "no pages found");
  for (const page of pages) {
    const html = readFileSync(page, "utf8");
    for (const [, name] of html.matchAll(/\bdata-(?:text|title|placeholder)="([^"]*)"/g)) {
      assert.ok(Object.hasOwn(kEnglish, name), page + " names " + name + ", which is no message");
      assert.deepEqual(placeholdersUsed(kEnglish[name].message), [], page + ": " + name + " has placeholders a page cannot fill");
    }
  }
});
