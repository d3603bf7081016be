// The settings' defaults, and what a stored value must be to count.
import { test } from "node:test";
import assert from "node:assert/strict";
import { defaultSettings, kBypassKeys, kSettingNames, mergeSettings } from "../../ext/lib/settings.js";

const kExpectedDefaults = {
  buttonEverywhere: true,
  buttonOffSites: [],
  mediaOffers: true,
  captureEnabled: true,
  captureMinBytes: 0,
  captureOffSites: [],
  captureBypassKey: "alt",
  capturePrivate: false,
};

test("every setting has its default, and nothing stored gives the defaults", () => {
  const defaults = defaultSettings();
  assert.deepEqual(Object.keys(defaults).sort(), [...kSettingNames].sort());
  for (const [name, value] of Object.entries(kExpectedDefaults)) assert.deepEqual(defaults[name], value, name);
  for (const type of ["zip", "7z", "exe", "msi", "dmg", "iso", "mp3", "flac", "mp4", "mkv", "webm"])
    assert.ok(defaults.captureTypes.includes(type), type);
  for (const stored of [undefined, null, "settings", 7, [], {}]) assert.deepEqual(mergeSettings(stored), defaults);
  assert.ok(kBypassKeys.includes(defaults.captureBypassKey));
});

test("the defaults are fresh each time: changing one result changes no other", () => {
  const first = mergeSettings({});
  first.buttonOffSites.push("example.com");
  first.captureTypes.length = 0;
  const second = mergeSettings({});
  assert.deepEqual(second.buttonOffSites, []);
  assert.ok(second.captureTypes.length > 0);
});

test("a stored value counts when it is of the setting's kind, cleaned; otherwise the default holds", () => {
  const defaults = defaultSettings();
  const cases = [
    // [name, stored value, value in force]
    ["buttonEverywhere", false, false],
    ["buttonEverywhere", "false", true],
    ["buttonEverywhere", 0, true],
    ["mediaOffers", false, false],
    ["capturePrivate", true, true],
    ["capturePrivate", "yes", false],
    ["captureMinBytes", 1048576, 1048576],
    ["captureMinBytes", -1, 0],
    ["captureMinBytes", 1.5, 0],
    ["captureMinBytes", "100", 0],
    ["captureMinBytes", Number.MAX_SAFE_INTEGER + 2, 0],
    ["buttonOffSites", ["Example.COM", " example.com ", "other.net"], ["example.com", "other.net"]],
    ["buttonOffSites", ["example.com", 3], []],
    ["buttonOffSites", ["bad host"], []],
    ["buttonOffSites", "example.com", []],
    ["captureOffSites", ["*.example.com", "127.0.0.1:8080"], ["*.example.com", "127.0.0.1:8080"]],
    ["captureTypes", ["ZIP", ".iso", "mp4"], ["zip", "iso", "mp4"]],
    ["captureTypes", [], []],
    ["captureTypes", ["tar.gz"], defaults.captureTypes],
    ["captureTypes", null, defaults.captureTypes],
    ["captureBypassKey", "none", "none"],
    ["captureBypassKey", "ctrl", "alt"],
    ["captureBypassKey", "ALT", "alt"],
  ];
  for (const [name, stored, inForce] of cases) {
    const merged = mergeSettings({ [name]: stored });
    assert.deepEqual(merged[name], inForce, name + " " + JSON.stringify(stored));
    for (const other of kSettingNames) if (other !== name) assert.deepEqual(merged[other], defaults[other]);
  }
});

test("names that are no setting are left out", () => {
  const merged = mergeSettings({ unknown: 1, __proto__: { buttonEverywhere: false }, mediaOffers: false });
  assert.equal(Object.hasOwn(merged, "unknown"), false);
  assert.equal(merged.buttonEverywhere, true, "an inherited value is not a stored one");
  assert.equal(merged.mediaOffers, false);
});
