// What each tab's frames fetched of streams, to name the stream a blob: video
// plays: per frame only the last few presentations (a DASH manifest, or an
// HLS master playlist with the media playlists fetched for it) and whole
// media files. Segments leave nothing but a mark. Bounded per frame, per tab
// and in tabs, whatever a page fetches.
import { kKinds } from "./mediaKinds.js";

export const kPresentationsPerFrame = 4;
export const kPlaylistsPerFrame = 16;
export const kMediaFilesPerFrame = 4;
export const kFramesPerTab = 16;
export const kTabLimit = 256;
// An HLS playlist first fetched this soon after a presentation's master, or
// under the master's folder, is one of its media playlists.
export const kPlaylistJoinMs = 10 * 1000;
// A player fetches its manifest and gives the element its blob: URL within
// moments of each other; with several streams in a frame, one must be this
// near and the next this much farther to tell them apart.
export const kAttachWindowMs = 10 * 1000;
export const kAttachMarginMs = 1000;

function folderOf(url) {
  const query = url.search(/[?#]/);
  const path = query < 0 ? url : url.slice(0, query);
  return path.slice(0, path.lastIndexOf("/") + 1);
}

function newFrame() {
  // presentations: [{url, kind, folder, start}], newest last; playlists: the
  // HLS media playlists seen; mediaFiles: distinct whole files, in order.
  return { presentations: [], playlists: [], mediaFiles: [], moreMediaFiles: false, segments: false };
}

// Drops the oldest items beyond limit.
function keepLast(list, limit) {
  if (list.length > limit) list.splice(0, list.length - limit);
}

// Map entries re-inserted stay newest: the oldest goes first when over limit.
function touch(map, key, make, limit) {
  let value = map.get(key);
  if (value === undefined) {
    value = make();
  } else {
    map.delete(key);
  }
  map.set(key, value);
  while (map.size > limit) map.delete(map.keys().next().value);
  return value;
}

function startPresentation(frame, url, kind, time) {
  frame.presentations.push({ url, kind, folder: folderOf(url), start: time });
  keepLast(frame.presentations, kPresentationsPerFrame);
}

function observeManifest(frame, url, kind, time) {
  const known = frame.presentations.findIndex((p) => p.url === url);
  if (known >= 0) {
    // Fetched again (a player starting over): the newest.
    frame.presentations.push(...frame.presentations.splice(known, 1));
    return;
  }
  // A live stream's media playlists come again and again.
  if (frame.playlists.includes(url)) return;
  const latest = frame.presentations.at(-1);
  const joins = kind === kKinds.hls && latest && latest.kind === kKinds.hls &&
    (time - latest.start <= kPlaylistJoinMs || url.startsWith(latest.folder));
  if (!joins) {
    startPresentation(frame, url, kind, time);
    return;
  }
  frame.playlists.push(url);
  keepLast(frame.playlists, kPlaylistsPerFrame);
}

function observeMediaFile(frame, url) {
  if (frame.mediaFiles.includes(url)) return;
  if (frame.mediaFiles.length) frame.moreMediaFiles = true;
  frame.mediaFiles.push(url);
  keepLast(frame.mediaFiles, kMediaFilesPerFrame);
}

function nearest(presentations, time) {
  if (!(time > 0)) return "";
  const byDistance = presentations.map((p) => [Math.abs(p.start - time), p.url]).sort((a, b) => a[0] - b[0]);
  if (!byDistance.length || byDistance[0][0] > kAttachWindowMs) return "";
  if (byDistance.length > 1 && byDistance[1][0] - byDistance[0][0] < kAttachMarginMs) return "";
  return byDistance[0][1];
}

export function createStreamLog() {
  const tabs = new Map();  // tabId -> Map(frameId -> frame)

  return {
    // One classified response of a tab's frame, at time (ms).
    observe(tabId, frameId, url, kind, time) {
      if (!Number.isInteger(tabId) || tabId < 0 || !Number.isInteger(frameId) || frameId < 0) return;
      if (!Object.values(kKinds).includes(kind)) return;
      const frames = touch(tabs, tabId, () => new Map(), kTabLimit);
      const frame = touch(frames, frameId, newFrame, kFramesPerTab);
      if (kind === kKinds.segment) frame.segments = true;
      else if (kind === kKinds.media) observeMediaFile(frame, url);
      else observeManifest(frame, url, kind, time);
    },

    // The frame loads another document: what it fetched is forgotten; the
    // top frame's new document takes every frame of the tab with it.
    navigated(tabId, frameId) {
      const frames = tabs.get(tabId);
      if (!frames) return;
      if (frameId === 0) tabs.delete(tabId);
      else frames.delete(frameId);
    },

    closed(tabId) {
      tabs.delete(tabId);
    },

    // The URL to offer for a stream that a media element of the frame plays
    // from a blob: URL. With one such element in the frame: the newest
    // presentation's manifest or master playlist; else the one whole media
    // file the frame fetched, unless it fetched segments or other files too.
    // With several: the presentation that began nearest to the moment the
    // element took its source (attachedAt, ms since the epoch), when no other
    // began nearly as near. Else "".
    streamFor(tabId, frameId, { attachedAt = 0, streamedCount = 1 } = {}) {
      const frame = tabs.get(tabId)?.get(frameId);
      if (!frame) return "";
      const { presentations } = frame;
      if (streamedCount > 1) return nearest(presentations, attachedAt);
      if (presentations.length) return presentations.at(-1).url;
      if (frame.mediaFiles.length === 1 && !frame.moreMediaFiles && !frame.segments) return frame.mediaFiles[0];
      return "";
    },

    // What is kept, in items: for the benchmark and the tests.
    size() {
      let frames = 0;
      let items = 0;
      for (const tab of tabs.values()) {
        frames += tab.size;
        for (const frame of tab.values())
          items += frame.presentations.length + frame.playlists.length + frame.mediaFiles.length;
      }
      return { tabs: tabs.size, frames, items };
    },
  };
}
