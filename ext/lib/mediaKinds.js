// What a response the browser received is, for the media offers: a stream's
// manifest (DASH or HLS), a piece of a stream (segment, init segment, byte
// range), a whole media file, or nothing of interest.

export const kKinds = Object.freeze({ dash: "dash", hls: "hls", segment: "segment", media: "media" });

const kDashTypes = new Set(["application/dash+xml"]);
const kHlsTypes = new Set([
  "application/vnd.apple.mpegurl", "application/x-mpegurl", "audio/mpegurl", "audio/x-mpegurl",
]);
const kSegmentTypes = new Set(["video/mp2t", "video/iso.segment", "audio/iso.segment"]);
const kOtherMediaTypes = new Set(["application/ogg"]);
const kSegmentExtensions = new Set(["ts", "m4s", "m4f", "cmfv", "cmfa", "cmft", "m4i", "mp4i"]);
const kMediaExtensions = new Set([
  "webm", "mp4", "m4v", "m4a", "mp3", "ogg", "oga", "ogv", "opus", "mkv", "mov", "flac", "wav", "aac",
]);
// Names players give the pieces of a stream: "seg-12.webm", "chunk_3.m4a",
// "init.mp4", "init-stream0.webm".
const kSegmentName = /(^|[-_.])(seg|segment|chunk|frag|fragment|part)[-_]?\d+|^init([-_.]|$)/;
// Query parameters that ask for a part of a file.
const kRangeParameters = ["range", "bytes", "byterange"];

function mediaTypeOf(contentType) {
  if (typeof contentType !== "string") return "";
  return contentType.split(";")[0].trim().toLowerCase();
}

// Lower-case file name of the URL's path and its extension (after the last dot).
function fileNameOf(url) {
  const path = url.pathname;
  const name = decodeSafely(path.slice(path.lastIndexOf("/") + 1)).toLowerCase();
  const dot = name.lastIndexOf(".");
  return { name, extension: dot < 0 ? "" : name.slice(dot + 1) };
}

function decodeSafely(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// One response: its URL, Content-Type, status, and whether the request asked
// for a byte range. Gives a kKinds value, or "" for anything else.
export function classifyResponse({ url, contentType, status, ranged = false }) {
  let parsed;
  try {
    parsed = new URL(url);
  } catch {
    return "";
  }
  if (parsed.protocol !== "http:" && parsed.protocol !== "https:") return "";
  if (!(status >= 200 && status < 300)) return "";
  const type = mediaTypeOf(contentType);
  const { name, extension } = fileNameOf(parsed);
  if (kDashTypes.has(type) || extension === "mpd") return status === 206 ? kKinds.segment : kKinds.dash;
  if (kHlsTypes.has(type) || extension === "m3u8") return status === 206 ? kKinds.segment : kKinds.hls;
  const mediaType = type.startsWith("video/") || type.startsWith("audio/") || kOtherMediaTypes.has(type) ||
    kSegmentTypes.has(type);
  if (!mediaType && !kMediaExtensions.has(extension) && !kSegmentExtensions.has(extension)) return "";
  if (kSegmentTypes.has(type) || kSegmentExtensions.has(extension)) return kKinds.segment;
  if (status === 206 || ranged || kSegmentName.test(name)) return kKinds.segment;
  for (const parameter of kRangeParameters) if (parsed.searchParams.has(parameter)) return kKinds.segment;
  return kKinds.media;
}
