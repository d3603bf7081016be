// The settings as stored in storage.local, read once and kept current: every
// part of the background reads them here.
import { api } from "./api.js";
import { defaultSettings, kSettingNames, mergeSettings } from "../lib/settings.js";

let stored = {};  // what storage.local holds, unchecked
let current = Object.freeze(defaultSettings());
const hooks = [];

function update(changedNames) {
  current = Object.freeze(mergeSettings(stored));
  for (const hook of hooks) hook(current, changedNames);
}

const loaded = Promise.resolve(api.storage.local.get(kSettingNames))
  .then((values) => {
    stored = { ...stored, ...values };
    update(kSettingNames);
  })
  .catch((error) => console.warn("Kestrix: the settings cannot be read (" + error.message + "); the defaults hold"));

api.storage.onChanged.addListener((changes, area) => {
  if (area !== "local") return;
  const changedNames = kSettingNames.filter((name) => Object.hasOwn(changes, name));
  if (!changedNames.length) return;
  stored = { ...stored };
  for (const name of changedNames) {
    if (Object.hasOwn(changes[name], "newValue")) stored[name] = changes[name].newValue;
    else delete stored[name];
  }
  update(changedNames);
});

// Resolves once the stored settings have been read (or failed to be).
export function settingsReady() {
  return loaded;
}

// The settings in force: the defaults until they are read.
export function getSettings() {
  return current;
}

// hook(settings, changedNames) after each change.
export function onSettingsChanged(hook) {
  hooks.push(hook);
}
