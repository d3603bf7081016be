// A link's text as the comment the download manager keeps with the task.

// A comment reaches the download manager in the system code page, whose
// field holds 1023 bytes: 500 characters fit even where each takes two.
export const kCommentLimit = 500;

// Trimmed, runs of white space made one space, cut to the limit without
// splitting a character.
export function linkComment(text) {
  if (typeof text !== "string") return "";
  const collapsed = text.replace(/\s+/g, " ").trim();
  const characters = Array.from(collapsed);
  if (characters.length <= kCommentLimit) return collapsed;
  return characters.slice(0, kCommentLimit).join("").trimEnd();
}
