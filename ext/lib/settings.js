// The extension's settings: their names, defaults and types. What is stored
// (storage.local, one key per setting) passes mergeSettings before use, so a
// missing, old or damaged value reads as the default.

// Keys a browser gives no meaning on a plain left click of a link (see
// docs/platform.md), and "none" for no bypass.
export const kBypassKeys = Object.freeze(["alt", "none"]);

// File name extensions that capture takes by default: archives, programs and
// installers, disk images, audio, video.
export const kDefaultCaptureTypes = Object.freeze([
  "zip", "rar", "7z", "gz", "bz2", "xz", "tar", "tgz",
  "exe", "msi", "msix", "apk", "deb", "rpm",
  "dmg", "iso", "img",
  "mp3", "m4a", "ogg", "flac", "wav", "aac", "opus",
  "mp4", "m4v", "mkv", "webm", "avi", "mov", "wmv", "flv", "mpg", "mpeg",
]);

// name -> [kind, default]
const kSettingTable = Object.freeze({
  buttonEverywhere: ["boolean", true],
  buttonOffSites: ["hosts", []],
  mediaOffers: ["boolean", true],
  captureEnabled: ["boolean", true],
  captureTypes: ["extensions", kDefaultCaptureTypes],
  captureMinBytes: ["count", 0],
  captureOffSites: ["hosts", []],
  captureBypassKey: ["bypassKey", "alt"],
  capturePrivate: ["boolean", false],
});

export const kSettingNames = Object.freeze(Object.keys(kSettingTable));

// Host names and host wildcards ("*.example.com"): lower case, no spaces.
const kHostPattern = /^[a-z0-9*.:[\]-]+$/;
// File name extensions: no dot, lower case.
const kExtensionPattern = /^[a-z0-9]+$/;

function stringList(value, pattern) {
  if (!Array.isArray(value)) return null;
  const list = [];
  for (const item of value) {
    if (typeof item !== "string") return null;
    const clean = item.trim().toLowerCase().replace(/^\.+/, "");
    if (!pattern.test(clean)) return null;
    if (!list.includes(clean)) list.push(clean);
  }
  return list;
}

// The value in its clean form, or null when it is not of the kind.
function cleanValue(kind, value) {
  switch (kind) {
    case "boolean":
      return typeof value === "boolean" ? value : null;
    case "count":
      return Number.isSafeInteger(value) && value >= 0 ? value : null;
    case "hosts":
      return stringList(value, kHostPattern);
    case "extensions":
      return stringList(value, kExtensionPattern);
    case "bypassKey":
      return kBypassKeys.includes(value) ? value : null;
    default:
      return null;
  }
}

// A value for the setting in its clean form, or null when it is none (a
// writer's check before it stores one).
export function cleanSetting(name, value) {
  if (!Object.hasOwn(kSettingTable, name)) return null;
  return cleanValue(kSettingTable[name][0], value);
}

function copyOf(value) {
  return Array.isArray(value) ? [...value] : value;
}

// Every setting's default, as a fresh object.
export function defaultSettings() {
  const settings = {};
  for (const [name, [, fallback]] of Object.entries(kSettingTable)) settings[name] = copyOf(fallback);
  return settings;
}

// The settings from what was stored: each valid value kept (cleaned), every
// other one the default; names that are no setting are left out.
export function mergeSettings(stored) {
  const settings = defaultSettings();
  if (!stored || typeof stored !== "object") return settings;
  for (const [name, [kind]] of Object.entries(kSettingTable)) {
    if (!Object.hasOwn(stored, name)) continue;
    const value = cleanValue(kind, stored[name]);
    if (value !== null) settings[name] = value;
  }
  return settings;
}
