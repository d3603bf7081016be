// The extension builds for both browsers from the one source in ext/
// (tools/build-ext): Firefox's is ext/ unchanged, Chromium's differs only
// where the browsers do, and nothing the manifests name is missing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, existsSync } from "node:fs";
import { join, relative } from "node:path";
import { tmpdir } from "node:os";
import { buildExtension, chromiumPublicKey, chromiumExtensionId, kExtensionSource } from "../../tools/browser/build-ext.mjs";

let scratch;
let firefox;
let chromium;

function Files(folder) {
  const found = [];
  const walk = (at) => {
    for (const entry of readdirSync(at, { withFileTypes: true })) {
      const path = join(at, entry.name);
      if (entry.isDirectory()) walk(path);
      else found.push(relative(folder, path));
    }
  };
  walk(folder);
  return found.sort();
}

function Manifest(folder) {
  return JSON.parse(readFileSync(join(folder, "manifest.json"), "utf8"));
}

// Every file a manifest names: scripts, icons, the service worker.
function NamedFiles(manifest) {
  const named = [];
  for (const script of manifest.content_scripts ?? []) named.push(...(script.js ?? []), ...(script.css ?? []));
  const background = manifest.background ?? {};
  named.push(...(background.scripts ?? []));
  if (background.service_worker) named.push(background.service_worker);
  if (background.page) named.push(background.page);
  named.push(...Object.values(manifest.icons ?? {}));
  const action = manifest.action ?? manifest.browser_action ?? {};
  named.push(...Object.values(action.default_icon ?? {}));
  return named;
}

before(() => {
  scratch = mkdtempSync(join(tmpdir(), "kestrix-ext-"));
  firefox = buildExtension("firefox", join(scratch, "firefox"));
  chromium = buildExtension("chromium", join(scratch, "chromium"));
});

after(() => rmSync(scratch, { recursive: true, force: true }));

test("Firefox's build is ext/ as it stands, without Chromium's own folder", () => {
  const source = Files(kExtensionSource).filter((file) => !file.startsWith("chromium/"));
  assert.deepEqual(Files(firefox), source);
  for (const file of source) {
    assert.ok(readFileSync(join(firefox, file)).equals(readFileSync(join(kExtensionSource, file))), file);
  }
});

test("Chromium's manifest is Firefox's with a service worker, an action, host permissions apart, the scripting permission and the key", () => {
  const ff = Manifest(firefox);
  const cr = Manifest(chromium);
  assert.equal(cr.manifest_version, 3);
  assert.deepEqual(cr.background, { service_worker: "background/main.js", type: "module" });
  assert.equal(cr.browser_specific_settings, undefined, "Firefox's id is no key of Chromium's");
  assert.equal(cr.browser_action, undefined);
  assert.equal(cr.action.default_title, ff.browser_action.default_title);
  assert.deepEqual(cr.action.default_icon, ff.browser_action.default_icon);
  assert.equal(cr.key, chromiumPublicKey());
  for (const key of ["name", "version", "description", "default_locale", "content_scripts", "icons"])
    assert.deepEqual(cr[key], ff[key], key);
  // Version 3 takes host patterns apart and has no blocking webRequest; it adds what serves the tabs open
  // before the worker came up. The patch names the whole list (a merge patch replaces arrays).
  const isHost = (permission) => permission === "<all_urls>" || permission.includes("://");
  assert.deepEqual(cr.permissions, [...ff.permissions.filter((p) => !isHost(p) && p !== "webRequestBlocking"), "scripting"],
    "permissions");
  assert.deepEqual(cr.host_permissions ?? [], ff.permissions.filter(isHost), "host_permissions");
  assert.equal(cr.action.default_popup, ff.browser_action.default_popup);
  assert.match(chromiumExtensionId(), /^[a-p]{32}$/);
});

test("both backgrounds start the same module, and every text a manifest names is in English", () => {
  const ff = Manifest(firefox);
  const cr = Manifest(chromium);
  assert.equal(ff.background.type, "module");
  assert.deepEqual(ff.background.scripts, [cr.background.service_worker]);
  const english = join("_locales", ff.default_locale, "messages.json");
  assert.ok(readFileSync(join(chromium, english)).equals(readFileSync(join(firefox, english))), "Chromium's texts");
  const messages = JSON.parse(readFileSync(join(firefox, english), "utf8"));
  for (const manifest of [ff, cr]) {
    for (const value of [manifest.name, manifest.description]) {
      const name = /^__MSG_(\w+)__$/.exec(value)?.[1];
      assert.ok(name && messages[name]?.message, manifest.manifest_version + ": " + value);
    }
  }
});

test("every file a manifest names is in its build", () => {
  for (const folder of [firefox, chromium]) {
    for (const file of NamedFiles(Manifest(folder))) {
      assert.ok(existsSync(join(folder, file)) && statSync(join(folder, file)).isFile(), folder + ": " + file);
    }
  }
});

test("a folder that is no extension build is not replaced", () => {
  const other = mkdtempSync(join(tmpdir(), "kestrix-other-"));
  try {
    buildExtension("firefox", join(other, "x"));
    assert.throws(() => buildExtension("chromium", other), /not replaced/);
    assert.ok(existsSync(join(other, "x", "manifest.json")));
  } finally {
    rmSync(other, { recursive: true, force: true });
  }
});
