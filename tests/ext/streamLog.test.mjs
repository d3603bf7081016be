// The stream a frame plays, from what it fetched: the newest presentation's
// manifest or master playlist, never a segment or a media playlist; each
// frame and tab on its own; forgotten on navigation and close; bounded.
import { test } from "node:test";
import assert from "node:assert/strict";
import { kKinds } from "../../ext/lib/mediaKinds.js";
import {
  createStreamLog, kAttachMarginMs, kAttachWindowMs, kFramesPerTab, kPlaylistJoinMs, kPresentationsPerFrame, kTabLimit,
} from "../../ext/lib/streamLog.js";

const tab = 3;
const frame = 0;
const u = (path) => "https://media.example/" + path;

function logOf(steps) {
  const log = createStreamLog();
  for (const [url, kind, time = 0, tabId = tab, frameId = frame] of steps) log.observe(tabId, frameId, u(url), kind, time);
  return log;
}

test("a frame's stream: the manifest or master playlist, not its playlists, segments or files", () => {
  const rows = [
    ["nothing fetched", [], ""],
    ["a DASH manifest and its segments", [["a/stream.mpd", kKinds.dash], ["a/seg-1.webm", kKinds.segment]], "a/stream.mpd"],
    ["the master before its media playlists", [["h/master.m3u8", kKinds.hls, 0], ["h/v0/index.m3u8", kKinds.hls, 50],
      ["h/a0/index.m3u8", kKinds.hls, 60], ["h/v0/seg-1.ts", kKinds.segment, 70]], "h/master.m3u8"],
    ["a media playlist switched to much later, under the master's folder",
      [["h/master.m3u8", kKinds.hls, 0], ["h/v0/index.m3u8", kKinds.hls, 50], ["h/v2/index.m3u8", kKinds.hls, 60000]],
      "h/master.m3u8"],
    ["a live stream's media playlist again and again", [["h/master.m3u8", kKinds.hls, 0],
      ["live/v0.m3u8", kKinds.hls, 100], ["live/v0.m3u8", kKinds.hls, 60000], ["live/v0.m3u8", kKinds.hls, 90000]],
    "h/master.m3u8"],
    ["the next video's master, elsewhere and later", [["h/1/master.m3u8", kKinds.hls, 0],
      ["h/1/v0.m3u8", kKinds.hls, 10], ["h/2/master.m3u8", kKinds.hls, kPlaylistJoinMs + 1], ["h/2/v0.m3u8", kKinds.hls,
        kPlaylistJoinMs + 20]], "h/2/master.m3u8"],
    ["a DASH manifest after an HLS one", [["h/master.m3u8", kKinds.hls], ["d/stream.mpd", kKinds.dash, 5]], "d/stream.mpd"],
    ["an earlier manifest fetched again", [["d/1.mpd", kKinds.dash], ["d/2.mpd", kKinds.dash, 1], ["d/1.mpd", kKinds.dash, 2]],
      "d/1.mpd"],
    ["one whole media file", [["clip.webm", kKinds.media], ["clip.webm", kKinds.media]], "clip.webm"],
    ["two media files", [["clip.webm", kKinds.media], ["other.webm", kKinds.media]], ""],
    ["a media file among segments", [["clip.webm", kKinds.media], ["seg-1.webm", kKinds.segment]], ""],
    ["segments only", [["seg-1.webm", kKinds.segment], ["seg-2.webm", kKinds.segment]], ""],
    ["a manifest among media files", [["a.webm", kKinds.media], ["b.webm", kKinds.media], ["s.mpd", kKinds.dash]], "s.mpd"],
  ];
  for (const [name, steps, expected] of rows) assert.equal(logOf(steps).streamFor(tab, frame), expected && u(expected), name);
});

test("several streams in a frame: the one that began as the element took its source, when it stands out", () => {
  const t = 1_800_000_000_000;
  const log = logOf([["d/stream.mpd", kKinds.dash, t], ["d/seg-1.webm", kKinds.segment, t + 50],
    ["h/master.m3u8", kKinds.hls, t + 3000], ["h/v0/index.m3u8", kKinds.hls, t + 3020]]);
  const rows = [
    ["attached just after the DASH manifest", t + 40, "d/stream.mpd"],
    ["attached just after the HLS playlists", t + 3060, "h/master.m3u8"],
    ["attached just before a manifest", t + 2900, "h/master.m3u8"],
    ["halfway: neither stands out", t + 1500, ""],
    ["too close to call", t + 1500 + kAttachMarginMs / 2 - 1, ""],
    ["long after both", t + 3000 + kAttachWindowMs + 1, ""],
    ["unknown", 0, ""],
  ];
  for (const [name, attachedAt, expected] of rows)
    assert.equal(log.streamFor(tab, frame, { attachedAt, streamedCount: 2 }), expected && u(expected), name);
  assert.equal(log.streamFor(tab, frame, { attachedAt: t + 40, streamedCount: 1 }), u("h/master.m3u8"), "one: the newest");
  assert.equal(logOf([["clip.webm", kKinds.media, t]]).streamFor(tab, frame, { attachedAt: t, streamedCount: 2 }), "",
    "a lone media file is not told apart");
});

test("each tab and frame on its own; navigation and closing forget", () => {
  const log = logOf([["top.mpd", kKinds.dash, 0, tab, 0], ["inner.mpd", kKinds.dash, 0, tab, 5],
    ["other.mpd", kKinds.dash, 0, tab + 1, 0]]);
  assert.equal(log.streamFor(tab, 0), u("top.mpd"));
  assert.equal(log.streamFor(tab, 5), u("inner.mpd"));
  assert.equal(log.streamFor(tab, 6), "");
  assert.equal(log.streamFor(tab + 1, 0), u("other.mpd"));
  log.navigated(tab, 5);
  assert.equal(log.streamFor(tab, 5), "");
  assert.equal(log.streamFor(tab, 0), u("top.mpd"));
  log.observe(tab, 5, u("inner.mpd"), kKinds.dash, 1);
  log.navigated(tab, 0);
  assert.deepEqual([log.streamFor(tab, 0), log.streamFor(tab, 5)], ["", ""], "the top frame takes its frames along");
  log.closed(tab + 1);
  assert.equal(log.streamFor(tab + 1, 0), "");
  assert.deepEqual(log.size(), { tabs: 0, frames: 0, items: 0 });
  log.observe(-1, 0, u("background.mpd"), kKinds.dash, 0);
  log.observe(tab, 0, u("x.mpd"), "unknown", 0);
  assert.deepEqual(log.size(), { tabs: 0, frames: 0, items: 0 }, "no tab, or no kind");
});

test("whatever a page fetches, what is kept stays bounded", () => {
  const log = createStreamLog();
  let time = 0;
  for (let i = 0; i < 20000; ++i) {
    log.observe(tab, 0, u("live/seg-" + i + ".m4s"), kKinds.segment, ++time);
    log.observe(tab, 0, u("p" + i + "/master.m3u8"), kKinds.hls, (time += kPlaylistJoinMs + 1));
    log.observe(tab, 0, u("p" + i + "/v" + i + ".m3u8"), kKinds.hls, ++time);
    log.observe(tab, 0, u("file" + i + ".webm"), kKinds.media, ++time);
    log.observe(tab, 1 + (i % 100), u("f.mpd"), kKinds.dash, ++time);
    log.observe(1000 + i, 0, u("t.mpd"), kKinds.dash, ++time);
  }
  const size = log.size();
  assert.ok(size.tabs <= kTabLimit, "tabs: " + size.tabs);
  assert.ok(size.frames <= kTabLimit * kFramesPerTab, "frames: " + size.frames);
  assert.ok(size.items <= size.frames * (kPresentationsPerFrame + 16 + 4), "items: " + size.items);
  assert.equal(log.streamFor(tab, 0), u("p19999/master.m3u8"));
});
