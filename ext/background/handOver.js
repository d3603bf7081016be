// Links the user chose, handed to the download manager: the menu entries and
// the link picker end here.
import { send } from "./nativePort.js";
import { decisions } from "./decisions.js";
import { isDownloadableUrl } from "../lib/downloadableUrl.js";
import { linkComment } from "../lib/linkComment.js";

// Links chosen by hand queue without committing, as a click on the download
// button does: the download manager asks the user what to do with them.
const kCommit = false;
// One hand-off carries at most this many characters of URLs and comments.
const kHandOverCharacterLimit = 2 * 1024 * 1024;

// The links {url, text} as they go to the host: downloadable ones, each once
// (the first), with their texts as comments, within the character limit.
export function linksToHandOver(found) {
  const links = [];
  const seen = new Set();
  let characters = 0;
  for (const link of found) {
    if (!link || typeof link !== "object") continue;
    const { url, text: linkText } = link;
    if (!isDownloadableUrl(url) || seen.has(url)) continue;
    const comment = linkComment(linkText);
    characters += url.length + comment.length;
    if (characters > kHandOverCharacterLimit) break;
    seen.add(url);
    links.push({ url, comment });
  }
  return links;
}

// Hands links {url, comment} over; reason says why in the decision log.
export function addTasks(page, links, what, reason) {
  if (typeof page !== "string" || !links.length) {
    console.warn("Kestrix: nothing to hand over (" + what + ")");
    return Promise.resolve(null);
  }
  decisions.add({ time: Date.now(), url: links[0].url, verdict: "handedOver", reason });
  return send({ op: "addTasks", page, links, commit: kCommit }, what, true);
}
