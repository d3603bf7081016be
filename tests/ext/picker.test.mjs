// The link picker's pure parts: what a link is (name, host, kind), the rows
// of a frame's links, the filter, and choosing with Shift ranges.
import { test } from "node:test";
import assert from "node:assert/strict";
import { describeLink, extensionOf, fileNameOf, kKinds, kindCounts, kindOf, pickerRows } from "../../ext/lib/linkKinds.js";
import { linkFilter } from "../../ext/lib/linkFilter.js";
import { createSelection, rangeKeys } from "../../ext/lib/rangeSelection.js";

test("file names, extensions and kinds from URLs", () => {
  const cases = [
    // url, name, kind
    ["http://example.com/files/Setup.exe", "Setup.exe", "programs"],
    ["https://example.com/a/b/archive.tar.gz?token=1#x", "archive.tar.gz", "archives"],
    ["https://example.com/Report%202024.PDF", "Report 2024.PDF", "documents"],
    ["https://example.com/%E6%9B%B2.flac", "曲.flac", "audio"],
    ["https://example.com/bad%E0%A4%A.mp4", "bad%E0%A4%A.mp4", "video"],
    ["https://example.com/photo.JPEG", "photo.JPEG", "images"],
    ["https://example.com/disk.iso", "disk.iso", "archives"],
    ["https://example.com/dir/", "", "other"],
    ["https://example.com", "", "other"],
    ["https://example.com/page.html", "page.html", "other"],
    ["https://example.com/.htaccess", ".htaccess", "other"],
    ["https://example.com/name.", "name.", "other"],
    ["https://example.com/download?file=a.zip", "download", "other"],
    ["not a url", "", "other"],
  ];
  for (const [url, name, kind] of cases) {
    assert.equal(fileNameOf(url), name, url);
    assert.equal(kindOf(fileNameOf(url)), kind, url);
  }
  assert.equal(extensionOf("a.TAR.GZ"), "gz");
  assert.deepEqual(describeLink({ url: "https://Files.Example.com/x.7z", text: "  The\n archive " }),
    { url: "https://Files.Example.com/x.7z", text: "The archive", name: "x.7z", host: "files.example.com", kind: "archives" });
});

test("rows: downloadable links only, each URL once with its first text; counts name every kind", () => {
  const rows = pickerRows([
    { url: "https://example.com/a.zip", text: "first" },
    { url: "mailto:someone@example.com", text: "mail" },
    { url: "javascript:void(0)", text: "script" },
    { url: "https://example.com/b.mp3", text: "song" },
    { url: "https://example.com/a.zip", text: "again" },
    null,
    { url: 7, text: "number" },
    { url: "ftp://example.com/c.exe" },
  ]);
  assert.deepEqual(rows.map((row) => [row.url, row.text]), [
    ["https://example.com/a.zip", "first"], ["https://example.com/b.mp3", "song"], ["ftp://example.com/c.exe", ""],
  ]);
  assert.deepEqual(kindCounts(rows), { archives: 1, programs: 1, documents: 0, audio: 1, video: 0, images: 0, other: 0 });
  assert.deepEqual(Object.keys(kindCounts([])), [...kKinds]);
  assert.deepEqual(pickerRows("not a list"), []);
});

test("the filter: wildcards over the file name, plain words anywhere, any word may match", () => {
  const rows = [
    { name: "Setup-2.0.exe", url: "https://example.com/Setup-2.0.exe", text: "Installer" },
    { name: "data.zip", url: "https://example.com/data.zip", text: "All data" },
    { name: "data.zip.sig", url: "https://example.com/data.zip.sig", text: "Signature" },
    { name: "movie.MP4", url: "https://video.example.com/movie.MP4", text: "Trailer" },
    { name: "a+b (1).zip", url: "https://example.com/a+b%20(1).zip", text: "" },
    { name: "", url: "https://mirror.example.org/", text: "Mirror" },
  ];
  const cases = [
    ["", [0, 1, 2, 3, 4, 5]],
    ["   ", [0, 1, 2, 3, 4, 5]],
    ["*.zip", [1, 4]],
    ["*.ZIP", [1, 4]],
    ["*.zip*", [1, 2, 4]],
    ["*.zip *.mp4", [1, 3, 4]],
    ["setup-?.?.exe", [0]],
    ["setup-?.exe", []],
    ["a+b (1).zip", [4]],
    ["a+b*", [4]],
    ["data", [1, 2]],
    ["installer", [0]],
    ["video.example", [3]],
    ["mirror", [5]],
    ["*", [0, 1, 2, 3, 4, 5]],
    ["nothing", []],
  ];
  for (const [filter, expected] of cases) {
    const shows = linkFilter(filter);
    assert.deepEqual(rows.flatMap((row, index) => (shows(row) ? [index] : [])), expected, "filter " + JSON.stringify(filter));
  }
});

test("ranges: from the anchor to the clicked key, either way, among the keys shown", () => {
  const shown = [1, 3, 5, 7, 9];
  assert.deepEqual(rangeKeys(shown, 3, 7), [3, 5, 7]);
  assert.deepEqual(rangeKeys(shown, 9, 3), [3, 5, 7, 9]);
  assert.deepEqual(rangeKeys(shown, 5, 5), [5]);
  assert.deepEqual(rangeKeys(shown, 4, 7), [7], "an anchor not shown");
  assert.deepEqual(rangeKeys(shown, 3, 4), [], "a key not shown");
});

test("choosing: a click toggles and anchors, Shift gives the range the anchor's state, all/none touch what is shown", () => {
  const selection = createSelection(new Set([0, 1, 2, 3, 4, 5]));
  const all = [0, 1, 2, 3, 4, 5];
  assert.deepEqual(selection.click(all, 1, false), { keys: [1], chosen: false });
  assert.deepEqual(selection.click(all, 4, true), { keys: [1, 2, 3, 4], chosen: false });
  assert.deepEqual([...selection.chosen].sort(), [0, 5]);
  selection.click(all, 3, false);
  assert.deepEqual(selection.click(all, 0, true), { keys: [0, 1, 2, 3], chosen: true });
  assert.deepEqual([...selection.chosen].sort(), [0, 1, 2, 3, 5]);
  // The anchor filtered away: Shift+click acts as a plain click.
  assert.deepEqual(selection.click([4, 5], 4, true), { keys: [4], chosen: true });
  assert.equal(selection.anchor(), 4);
  selection.setAll([0, 1], false);
  assert.deepEqual([...selection.chosen].sort(), [2, 3, 4, 5]);
  selection.setAll([0], true);
  assert.deepEqual([...selection.chosen].sort(), [0, 2, 3, 4, 5]);
});
