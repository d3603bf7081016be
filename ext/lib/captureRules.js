// Whether a download the browser started goes to the download manager: the
// user's rules, then what the server answers a request without the
// browser's session. Each verdict names its reason, a text of the
// extension's language files (the background fills its substitutions).
import { hostOf } from "./sites.js";

// Only these schemes name a file the download manager can fetch itself.
const kNetworkScheme = /^(https?|ftp):/i;
const kHtmlName = /\.x?html?$/i;
const kHtmlType = /^\s*(text\/html|application\/xhtml\+xml)\s*(;|$)/i;

export const kProbeTimeoutMs = 2000;
export const kAnswerTimeoutMs = 3000;

function verdict(take, reason, ...substitutions) {
  return Object.freeze({ take, reason, substitutions });
}

// The last part of a path of either kind of slash: the file name.
export function fileNameOf(path) {
  if (typeof path !== "string") return "";
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

// The file name's extension, lower case, without the dot; "" when none.
export function extensionOf(name) {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}

// A host against a pattern of the settings: "*" stands for any run of
// characters, and "*.example.com" covers example.com itself too.
export function hostMatches(pattern, host) {
  if (!host) return false;
  if (pattern === host) return true;
  if (pattern.startsWith("*.") && host === pattern.slice(2)) return true;
  const expression = pattern.split("*").map((part) => part.replace(/[.+?^${}()|[\]\\]/g, "\\$&")).join(".*");
  return new RegExp("^" + expression + "$").test(host);
}

export function isNetworkUrl(url) {
  return typeof url === "string" && kNetworkScheme.test(url);
}

// The rules, before any request. download: {url, page, fileName (null: not
// known yet, the type waits), totalBytes (negative or 0: unknown), incognito,
// ownDownload, posted, bypassHeld}.
export function ruleVerdict(settings, download) {
  if (!settings.captureEnabled) return verdict(false, "keptCaptureOff");
  if (download.ownDownload) return verdict(false, "keptOwnDownload");
  if (!isNetworkUrl(download.url)) return verdict(false, "keptNotNetwork");
  if (download.incognito && !settings.capturePrivate) return verdict(false, "keptPrivate");
  if (download.posted) return verdict(false, "keptPosted");
  if (download.bypassHeld) return verdict(false, "keptBypassKey");
  for (const host of [hostOf(download.page), hostOf(download.url)])
    if (settings.captureOffSites.some((pattern) => hostMatches(pattern, host)))
      return verdict(false, "keptSiteOff", host);
  if (download.fileName !== null && !settings.captureTypes.includes(extensionOf(download.fileName))) return verdict(false, "keptType", download.fileName);
  if (download.totalBytes > 0 && download.totalBytes < settings.captureMinBytes)
    return verdict(false, "keptSmall", download.totalBytes, settings.captureMinBytes);
  return verdict(true, "takenRules");
}

// The file's whole length from a probe's answer headers (a 206's
// Content-Range, a 200's Content-Length), or -1 when they tell none.
export function probedLength(status, contentRange, contentLength) {
  if (status === 206) {
    const match = /^\s*bytes\s+\d+-\d+\/(\d+)\s*$/i.exec(contentRange ?? "");
    return match ? Number(match[1]) : -1;
  }
  const length = /^\s*\d+\s*$/.test(contentLength ?? "") ? Number(contentLength) : -1;
  return Number.isSafeInteger(length) ? length : -1;
}

// Whether the probe's answer is the file. probe: {failure: "timeout" |
// "network" | "", status, contentType, length (-1: unknown)}; download:
// {fileName, mime, totalBytes}.
export function probeVerdict(download, probe) {
  if (probe.failure === "timeout") return verdict(false, "keptProbeTimeout", kProbeTimeoutMs / 1000);
  if (probe.failure) return verdict(false, "keptProbeFailed");
  if (probe.status !== 200 && probe.status !== 206) return verdict(false, "keptProbeStatus", probe.status);
  const downloadIsHtml = kHtmlName.test(download.fileName) || kHtmlType.test(download.mime ?? "");
  if (!downloadIsHtml && kHtmlType.test(probe.contentType ?? "")) return verdict(false, "keptProbePage");
  if (download.totalBytes > 0 && probe.length >= 0 && probe.length !== download.totalBytes)
    return verdict(false, "keptProbeLength", probe.length, download.totalBytes);
  return verdict(true, "takenProbe", probe.status);
}
