// Which responses are a stream's manifest, a piece of a stream or a whole
// media file: by type, by name, by range.
import { test } from "node:test";
import assert from "node:assert/strict";
import { classifyResponse, kKinds } from "../../ext/lib/mediaKinds.js";

const site = "https://cdn.example.com/v/42/";

test("manifests, segments, media files and the rest", () => {
  const rows = [
    // [file, content type, status, kind]
    ["stream.mpd", "application/dash+xml", 200, kKinds.dash],
    ["manifest", "application/dash+xml; charset=utf-8", 200, kKinds.dash],
    ["Stream.MPD?token=1", "text/xml", 200, kKinds.dash],
    ["master.m3u8", "application/vnd.apple.mpegurl", 200, kKinds.hls],
    ["index", "Application/X-MpegURL", 200, kKinds.hls],
    ["audio.m3u8?x=1", "text/plain", 200, kKinds.hls],
    ["list", "audio/mpegurl", 200, kKinds.hls],
    ["stream.mpd", "application/dash+xml", 206, kKinds.segment],
    ["seg-12.ts", "video/mp2t", 200, kKinds.segment],
    ["a.m4s", "application/octet-stream", 200, kKinds.segment],
    ["v1.cmfv", "", 200, kKinds.segment],
    ["x", "video/iso.segment", 200, kKinds.segment],
    ["init.mp4", "video/mp4", 200, kKinds.segment],
    ["init-stream0.webm", "video/webm", 200, kKinds.segment],
    ["seg-3.webm", "video/webm", 200, kKinds.segment],
    ["chunk_17.m4a", "audio/mp4", 200, kKinds.segment],
    ["video_frag12.mp4", "video/mp4", 200, kKinds.segment],
    ["clip.mp4?range=0-99999", "video/mp4", 200, kKinds.segment],
    ["clip.mp4", "video/mp4", 206, kKinds.segment],
    ["clip.webm", "video/webm", 200, kKinds.media],
    ["Song.OGG", "", 200, kKinds.media],
    ["play?id=7", "audio/ogg", 200, kKinds.media],
    ["talk", "application/ogg", 200, kKinds.media],
    ["initial-trailer.mp4", "video/mp4", 200, kKinds.media],
    ["season2.mp4", "video/mp4", 200, kKinds.media],
    ["page.html", "text/html", 200, ""],
    ["data.json", "application/json", 200, ""],
    ["poster.jpg", "image/jpeg", 200, ""],
    ["clip.webm", "video/webm", 404, ""],
    ["clip.webm", "video/webm", 304, ""],
    ["master.m3u8", "application/vnd.apple.mpegurl", 301, ""],
  ];
  for (const [file, contentType, status, kind] of rows)
    assert.equal(classifyResponse({ url: site + file, contentType, status }), kind, file + " " + contentType + " " + status);
});

test("a ranged request is a piece of its file; URLs of other schemes and no URL are nothing", () => {
  assert.equal(classifyResponse({ url: site + "clip.webm", contentType: "video/webm", status: 200, ranged: true }),
    kKinds.segment);
  for (const url of ["blob:https://cdn.example.com/1234", "data:video/webm;base64,AAAA", "ftp://x/a.mpd", "not a url", ""])
    assert.equal(classifyResponse({ url, contentType: "video/webm", status: 200 }), "", url);
  assert.equal(classifyResponse({ url: site + "%E0%A4%A.webm", contentType: "video/webm", status: 200 }), kKinds.media);
});
