// The two context menu entries: the link under the pointer goes at once;
// "all links" opens the link picker on the frame's links.
import { api, text } from "./api.js";
import { addTasks } from "./handOver.js";
import { openPicker } from "./picker.js";
import { isDownloadableUrl } from "../lib/downloadableUrl.js";
import { linkComment } from "../lib/linkComment.js";
import { kOps } from "../lib/messages.js";

const kMenuLink = "kestrix-download-link";
const kMenuAllLinks = "kestrix-download-all-links";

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
      addTasks(page, isDownloadableUrl(link.url) ? [link] : [], "Download link", text("reasonMenuLink"));
    } else if (info.menuItemId === kMenuAllLinks) {
      if (!tab) return;
      const found = await askFrame(tab, info.frameId, kOps.collectLinks);
      if (!found || !Array.isArray(found.links)) {
        console.warn("Kestrix: this page's links cannot be read");
        return;
      }
      await openPicker(found, tab);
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
