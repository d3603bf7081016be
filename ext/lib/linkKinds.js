// What a link leads to, as the link picker shows it: its file name, host and
// kind (the picker's chips), from the URL alone.
import { hostOf } from "./sites.js";
import { isDownloadableUrl } from "./downloadableUrl.js";
import { linkComment } from "./linkComment.js";

export const kKinds = Object.freeze(["archives", "programs", "documents", "audio", "video", "images", "other"]);

const kExtensionsByKind = Object.freeze({
  archives: ["zip", "rar", "7z", "gz", "bz2", "xz", "zst", "tar", "tgz", "tbz2", "txz", "lz", "lzma", "cab", "arj",
    "iso", "img", "dmg"],
  programs: ["exe", "msi", "msix", "msixbundle", "appx", "apk", "xapk", "deb", "rpm", "appimage", "jar", "bat", "cmd",
    "com", "scr", "pkg", "run", "bin"],
  documents: ["pdf", "doc", "docx", "odt", "rtf", "txt", "md", "xls", "xlsx", "ods", "csv", "ppt", "pptx", "odp",
    "epub", "mobi", "djvu", "chm", "xps", "tex"],
  audio: ["mp3", "m4a", "aac", "ogg", "oga", "opus", "flac", "wav", "wma", "aiff", "ape", "mid", "midi", "amr"],
  video: ["mp4", "m4v", "mkv", "webm", "avi", "mov", "wmv", "flv", "mpg", "mpeg", "3gp", "ts", "m2ts", "vob", "ogv",
    "rm", "rmvb", "asf"],
  images: ["jpg", "jpeg", "png", "gif", "bmp", "webp", "svg", "tif", "tiff", "ico", "heic", "avif", "psd", "raw"],
});

const kKindOfExtension = new Map();
for (const [kind, extensions] of Object.entries(kExtensionsByKind))
  for (const extension of extensions) kKindOfExtension.set(extension, kind);

function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// The last segment of the URL's path, decoded; "" when the path ends in "/"
// or the URL cannot be read.
export function fileNameOf(url) {
  let path;
  try {
    path = new URL(url).pathname;
  } catch {
    return "";
  }
  return decoded(path.slice(path.lastIndexOf("/") + 1));
}

// The file name's extension, lower case, without the dot; "" when it has none.
export function extensionOf(fileName) {
  const dot = fileName.lastIndexOf(".");
  if (dot <= 0 || dot === fileName.length - 1) return "";
  return fileName.slice(dot + 1).toLowerCase();
}

export function kindOf(fileName) {
  return kKindOfExtension.get(extensionOf(fileName)) ?? "other";
}

// The picker's row of a link {url, text}: its text as the comment it gets,
// its file name, host and kind.
export function describeLink({ url, text }) {
  const name = fileNameOf(url);
  return { url, text: linkComment(text), name, host: hostOf(url), kind: kindOf(name) };
}

// The picker's rows of a frame's links: the downloadable ones, each URL once
// (with its first text).
export function pickerRows(links) {
  const rows = [];
  const seen = new Set();
  for (const link of Array.isArray(links) ? links : []) {
    if (!link || typeof link !== "object" || !isDownloadableUrl(link.url) || seen.has(link.url)) continue;
    seen.add(link.url);
    rows.push(describeLink(link));
  }
  return rows;
}

// How many of the rows are of each kind, every kind named.
export function kindCounts(rows) {
  const counts = Object.fromEntries(kKinds.map((kind) => [kind, 0]));
  for (const row of rows) counts[row.kind] += 1;
  return counts;
}
