// The media offer's choices: the element check for markup it knows, the
// element's own web URL, else its stream; nothing when switched off, in full
// screen, or when nothing can be named. Its text, cut.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { chooseMediaWay, checkKnowsMarkup, kCheckedMediaExtensions, kTitleLimit, mediaTitle } from
  "../../ext/lib/mediaOffer.js";

test("the element check's media extensions are the component's", () => {
  const source = readFileSync(new URL("../../recognition/MediaLink.cpp", import.meta.url), "utf8");
  const table = /MediaExtensions\[\] = \{([^}]*)\}/.exec(source);
  assert.ok(table, "no table of media extensions in recognition/MediaLink.cpp");
  assert.deepEqual([...table[1].matchAll(/"([^"]+)"/g)].map((m) => m[1]), kCheckedMediaExtensions);
  assert.ok(checkKnowsMarkup("<video src=\"http://a/intro.wmv\"></video>"));
  assert.ok(!checkKnowsMarkup("<video src=\"http://a/intro.webm\"></video>"));
});

test("which way each media element goes", () => {
  const web = "https://media.example/clip.webm";
  const stream = "https://media.example/stream.mpd";
  const base = { direct: true, markup: "<video src=\"" + web + "\"></video>", src: web, streamed: false, stream: "",
    enabled: true, fullscreen: false };
  const blob = { ...base, markup: "<video src=\"blob:https://media.example/1\"></video>", src: "blob:https://media.example/1",
    streamed: true };
  const rows = [
    ["its own web source", base, { op: "offer", url: web }],
    ["covered by a player's overlay", { ...base, direct: false }, { op: "offer", url: web }],
    ["markup the check knows, as before", { ...base, markup: "<video src=\"http://a/b.wmv\"></video>", src: "http://a/b.wmv" },
      { op: "check" }],
    ["markup the check knows, covered", { ...base, direct: false, src: "http://a/b.wmv" },
      { op: "offer", url: "http://a/b.wmv" }],
    ["a stream", { ...blob, stream }, { op: "offer", url: stream }],
    ["a stream never seen", blob, { op: "check" }],
    ["a stream never seen, covered", { ...blob, direct: false }, { op: "hide" }],
    ["a stream is not named for a web source", { ...base, stream }, { op: "offer", url: web }],
    ["a data: source", { ...base, src: "data:video/webm;base64,AA" }, { op: "check" }],
    ["no source yet", { ...base, src: "", direct: false }, { op: "hide" }],
    ["switched off", { ...base, enabled: false }, { op: "check" }],
    ["switched off, covered", { ...base, enabled: false, direct: false }, { op: "hide" }],
    ["in full screen", { ...blob, stream, fullscreen: true, direct: false }, { op: "hide" }],
    ["markup too large to send", { ...base, markup: "", enabled: false }, { op: "hide" }],
  ];
  for (const [name, input, way] of rows) assert.deepEqual(chooseMediaWay(input), way, name);
});

test("the text: the media's title, else the page's; trimmed, one line, cut whole", () => {
  const rows = [
    ["  Opening   night\n", "Page", "Opening night"],
    ["", "  The page\ttitle ", "The page title"],
    [" \n ", "Page", "Page"],
    [undefined, undefined, ""],
    ["a\u0000b\u001fc", "", "a b c"],
    ["Tom #@$@# Jerry #@$@#@$@", "", "Tom #@$# Jerry #@$#@$"],
    ["x".repeat(98) + " " + "y".repeat(5), "", "x".repeat(98)],
    ["\u4E2D".repeat(150), "", "\u4E2D".repeat(kTitleLimit)],
    ["a".repeat(98) + "\u{1F3AC}\u{1F3AC}", "", "a".repeat(98) + "\u{1F3AC}"],
  ];
  for (const [own, page, text] of rows) assert.equal(mediaTitle(own, page), text, JSON.stringify(own));
});
