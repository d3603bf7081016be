// What the button does for a video or audio element under the pointer: the
// element check as before for markup it knows, else an offer of the media's
// own URL or of the stream it plays, else nothing.

// The component keeps 99 bytes of an offer's text in the system code page,
// cut there in whole characters; 99 characters are never fewer bytes, so
// cutting at 99 characters here loses nothing the component would keep.
export const kTitleLimit = 99;
const kTitleInputLimit = 4096;
// A task list's field separator, which no text may hold.
const kSeparatorStart = "#@$@";

// File name extensions by which the element check knows media in markup
// (recognition/MediaLink.cpp: a node test checks that both agree).
export const kCheckedMediaExtensions = Object.freeze([
  ".swf", ".wma", ".wmp", ".wmv", ".asf", ".avi", ".mp3",
  ".mpeg", ".mpg", ".mpga", ".ra", ".rm", ".ram", ".rmvb",
]);

// Whether the element check may offer this markup itself: it names one of
// its extensions. (The check looks further, so it may still refuse.)
export function checkKnowsMarkup(markup) {
  if (typeof markup !== "string") return false;
  return kCheckedMediaExtensions.some((extension) => markup.includes(extension));
}

function collapse(text) {
  if (typeof text !== "string") return "";
  // eslint-disable-next-line no-control-regex -- control characters are what it removes
  return text.slice(0, kTitleInputLimit).replace(/[\s\u0000-\u001f\u007f]+/g, " ").trim();
}

// The offer's text: the media's own title, else the page's; trimmed, white
// space and control characters made one space, cut to kTitleLimit
// characters without splitting one.
export function mediaTitle(ownTitle, pageTitle) {
  let title = collapse(ownTitle) || collapse(pageTitle);
  while (title.includes(kSeparatorStart)) title = title.replaceAll(kSeparatorStart, "#@$");
  const characters = Array.from(title);
  if (characters.length <= kTitleLimit) return title;
  return characters.slice(0, kTitleLimit).join("").trimEnd();
}

export function isWebUrl(text) {
  return typeof text === "string" && /^https?:\/\//i.test(text);
}

// The way in for one media element under the pointer.
//   direct: the pointer is on the element itself (or a <source> of it), which
//     the element check has always been given; else it covers the element.
//   markup: the element's markup for the check; src: its currentSrc;
//   streamed: it plays from a blob: URL or a media object; stream: what the
//   frame fetched for it (streamFor), "" when nothing; enabled: the
//   mediaOffers setting; fullscreen: the page is in full screen.
// Gives {op: "check"}, {op: "offer", url} or {op: "hide"}.
export function chooseMediaWay({ direct, markup, src, streamed, stream, enabled, fullscreen }) {
  const fallback = direct && markup ? { op: "check" } : { op: "hide" };
  if (direct && checkKnowsMarkup(markup)) return { op: "check" };
  if (!enabled || fullscreen) return fallback;
  if (isWebUrl(src)) return { op: "offer", url: src };
  if (streamed && isWebUrl(stream)) return { op: "offer", url: stream };
  return fallback;
}
