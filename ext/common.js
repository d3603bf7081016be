// Shared by the background and the content script: the extension API of
// whichever browser runs us, the message names between the two, and the
// link text rule.
"use strict";

var kestrix = (() => {
  const api = globalThis.browser ?? globalThis.chrome;

  // Content script to background.
  const kCheck = "check";
  const kHide = "hide";
  // Background to content script.
  const kCollectLinks = "collectLinks";
  const kContextLink = "contextLink";

  // A comment reaches the download manager in the system code page, whose
  // field holds 1023 bytes: 500 characters fit even where each takes two.
  const kCommentLimit = 500;

  // Link text as a comment: trimmed, runs of white space made one space,
  // cut to the limit without splitting a character.
  function LinkComment(text) {
    if (typeof text !== "string") return "";
    const collapsed = text.replace(/\s+/g, " ").trim();
    const characters = Array.from(collapsed);
    if (characters.length <= kCommentLimit) return collapsed;
    return characters.slice(0, kCommentLimit).join("").trimEnd();
  }

  // Links worth handing to a download manager.
  function IsDownloadableUrl(url) {
    return typeof url === "string" && /^(https?|ftp):/i.test(url);
  }

  return { api, kCheck, kHide, kCollectLinks, kContextLink, kCommentLimit, LinkComment, IsDownloadableUrl };
})();
