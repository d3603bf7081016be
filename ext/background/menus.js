// The two context menu entries that hand links over: the link under the
// pointer, and every link of the page or frame.
import { api, text } from "./api.js";
import { send } from "./nativePort.js";
import { isDownloadableUrl } from "../lib/downloadableUrl.js";
import { linkComment } from "../lib/linkComment.js";
import { kOps } from "../lib/messages.js";
import { withoutFragment } from "../lib/pageUrl.js";

const kMenuLink = "kestrix-download-link";
const kMenuAllLinks = "kestrix-download-all-links";
// Both menu entries queue without committing, as a click on the download
// button does: the download manager asks the user what to do with them.
const kCommit = false;
// "All links" hands over at most this many characters of URLs and comments.
const kAllLinksCharacterLimit = 2 * 1024 * 1024;

// The frame's links as they go to the host: downloadable ones, each once
// (the first), with their texts as comments, within the character limit.
function allLinks(found) {
  const links = [];
  const seen = new Set();
  let characters = 0;
  for (const { url, text: linkText } of found) {
    if (!isDownloadableUrl(url) || seen.has(url)) continue;
    const comment = linkComment(linkText);
    characters += url.length + comment.length;
    if (characters > kAllLinksCharacterLimit) break;
    seen.add(url);
    links.push({ url, comment });
  }
  return links;
}

function addTasks(page, links, what) {
  if (typeof page !== "string" || !links.length) {
    console.warn("Kestrix: nothing to hand over (" + what + ")");
    return;
  }
  send({ op: "addTasks", page: withoutFragment(page), links, commit: kCommit }, what, true);
}

function askFrame(tab, frameId, op) {
  return api.tabs.sendMessage(tab.id, { op }, { frameId: frameId ?? 0 });
}

async function onMenuClicked(info, tab) {
  const page = info.frameUrl ?? info.pageUrl;
  try {
    if (info.menuItemId === kMenuLink) {
      const link = { url: info.linkUrl, comment: linkComment(info.linkText) };
      if (typeof info.linkText !== "string") {
        const found = tab ? await askFrame(tab, info.frameId, kOps.contextLink) : null;
        if (found && found.url === info.linkUrl) link.comment = linkComment(found.text);
      }
      addTasks(page, isDownloadableUrl(link.url) ? [link] : [], "Download link");
    } else if (info.menuItemId === kMenuAllLinks) {
      if (!tab) return;
      const found = await askFrame(tab, info.frameId, kOps.collectLinks);
      if (!found || !Array.isArray(found.links)) {
        console.warn("Kestrix: this page's links cannot be read");
        return;
      }
      addTasks(found.page, allLinks(found.links.filter((link) => link && typeof link === "object")),
        "Download all links");
    }
  } catch (error) {
    console.warn("Kestrix: " + error.message);
  }
}

function createMenus() {
  api.contextMenus.create({ id: kMenuLink, title: text("menuDownloadLink"), contexts: ["link"] });
  api.contextMenus.create({ id: kMenuAllLinks, title: text("menuDownloadAllLinks"), contexts: ["page", "frame"] });
}

export function startMenus() {
  // Chromium keeps an extension's menu entries from its install on, while
  // its service worker comes and goes; Firefox's background page makes them
  // at each start.
  if (api.runtime.getManifest().background.service_worker)
    api.runtime.onInstalled.addListener(() => api.contextMenus.removeAll(createMenus));
  else Promise.resolve(api.contextMenus.removeAll()).then(createMenus);
  api.contextMenus.onClicked.addListener(onMenuClicked);
}
