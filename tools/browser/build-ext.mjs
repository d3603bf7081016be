// The extension for one browser, from the one source in ext/. Firefox's is
// ext/ as it stands, without ext/chromium/ (its manifest is ext/manifest.json).
// Chromium's takes the same scripts, texts and icons, and its manifest is
// Firefox's with ext/chromium/manifest-patch.json applied as a JSON merge
// patch (RFC 7396: null removes a key, objects merge, anything else replaces)
// and the public key of ext/chromium/key.b64 as "key", which fixes the
// extension's id. Manifest version 3 takes host patterns ("<all_urls>") in
// "host_permissions" rather than "permissions": they move there.
// usage: node tools/browser/build-ext.mjs firefox|chromium OUTDIR
import { createHash } from "node:crypto";
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join, normalize, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const kTop = normalize(join(dirname(fileURLToPath(import.meta.url)), "..", ".."));
export const kExtensionSource = join(kTop, "ext");
export const kBrowsers = ["firefox", "chromium"];
// Folders of ext/ that hold one browser's own parts.
const kBrowserFolders = new Set(["chromium"]);
const kChromiumFolder = join(kExtensionSource, "chromium");

function mergePatch(target, patch) {
  if (patch === null || typeof patch !== "object" || Array.isArray(patch)) return patch;
  const result = target !== null && typeof target === "object" && !Array.isArray(target) ? { ...target } : {};
  for (const [key, value] of Object.entries(patch)) {
    if (value === null) delete result[key];
    else result[key] = mergePatch(result[key], value);
  }
  return result;
}

function readJson(file) {
  return JSON.parse(readFileSync(file, "utf8"));
}

// The base64 DER of the public key, as Chromium's manifest takes it.
export function chromiumPublicKey() {
  const key = readFileSync(join(kChromiumFolder, "key.b64"), "ascii").trim();
  if (!/^[A-Za-z0-9+/]+={0,2}$/.test(key)) throw new Error("ext/chromium/key.b64 is not one line of base64");
  return key;
}

// Chromium's id for the key: the first 32 hex digits of the SHA-256 of the
// DER, each digit 0-f written as a-p.
export function chromiumExtensionId() {
  const digest = createHash("sha256").update(Buffer.from(chromiumPublicKey(), "base64")).digest("hex");
  return [...digest.slice(0, 32)].map((digit) => String.fromCharCode(97 + parseInt(digit, 16))).join("");
}

export function extensionManifest(browser) {
  const firefox = readJson(join(kExtensionSource, "manifest.json"));
  if (browser === "firefox") return firefox;
  const chromium = mergePatch(firefox, readJson(join(kChromiumFolder, "manifest-patch.json")));
  if (chromium.manifest_version === 3 && Array.isArray(chromium.permissions)) {
    const isHostPattern = (permission) => permission === "<all_urls>" || permission.includes("://");
    const hosts = chromium.permissions.filter(isHostPattern);
    chromium.permissions = chromium.permissions.filter((permission) => !isHostPattern(permission));
    if (hosts.length) chromium.host_permissions = [...new Set([...(chromium.host_permissions ?? []), ...hosts])];
  }
  chromium.key = chromiumPublicKey();
  return chromium;
}

// Writes the extension for browser into outDir, which is made afresh; a
// folder there already must be an extension build (it has a manifest).
export function buildExtension(browser, outDir) {
  if (!kBrowsers.includes(browser)) throw new Error("no such browser: " + browser + " (" + kBrowsers.join(", ") + ")");
  const out = resolve(outDir);
  if (existsSync(out) && readdirSync(out).length && !existsSync(join(out, "manifest.json")))
    throw new Error(out + " holds something other than an extension build: not replaced");
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  for (const entry of readdirSync(kExtensionSource, { withFileTypes: true })) {
    if (entry.isDirectory() && kBrowserFolders.has(entry.name)) continue;
    if (entry.name === "manifest.json" && browser !== "firefox") continue;
    cpSync(join(kExtensionSource, entry.name), join(out, entry.name), { recursive: true });
  }
  if (browser !== "firefox")
    writeFileSync(join(out, "manifest.json"), JSON.stringify(extensionManifest(browser), null, 2) + "\n");
  return out;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [browser, outDir] = process.argv.slice(2);
  if (!kBrowsers.includes(browser) || !outDir) {
    console.error("usage: tools/build-ext firefox|chromium OUTDIR");
    process.exit(2);
  }
  try {
    const out = buildExtension(browser, outDir);
    console.log("build-ext: " + browser + " extension in " + out +
      (browser === "chromium" ? " (id " + chromiumExtensionId() + ")" : ""));
  } catch (error) {
    console.error("build-ext: " + error.message);
    process.exit(1);
  }
}
