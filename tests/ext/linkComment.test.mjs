// A link's text as the comment that goes with its task.
import { test } from "node:test";
import assert from "node:assert/strict";
import { kCommentLimit, linkComment } from "../../ext/lib/linkComment.js";

test("texts become comments: trimmed, white space collapsed, cut at the limit", () => {
  const long = "x".repeat(kCommentLimit + 20);
  const cases = [
    ["Setup 2.0", "Setup 2.0"],
    ["  Setup\n\t 2.0 \u00a0", "Setup 2.0"],
    ["", ""],
    [" \n\t ", ""],
    [undefined, ""],
    [null, ""],
    [42, ""],
    [long, "x".repeat(kCommentLimit)],
    ["x".repeat(kCommentLimit), "x".repeat(kCommentLimit)],
    // The cut leaves no space at the end.
    ["y".repeat(kCommentLimit - 1) + " zz", "y".repeat(kCommentLimit - 1)],
  ];
  for (const [text, comment] of cases) assert.equal(linkComment(text), comment, JSON.stringify(text)?.slice(0, 40));
});

test("the limit counts characters, and a character outside the BMP is never split", () => {
  const emoji = "\u{1F4E6}";  // two UTF-16 units
  const comment = linkComment(emoji.repeat(kCommentLimit + 1));
  assert.equal(Array.from(comment).length, kCommentLimit);
  assert.equal(comment, emoji.repeat(kCommentLimit));
  assert.equal(linkComment("a" + emoji.repeat(kCommentLimit)), "a" + emoji.repeat(kCommentLimit - 1));
});
