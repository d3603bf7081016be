// The link picker: "Download all links with Kestrix…" collects the frame's
// links and opens picker/picker.html in a tab beside the page; the picker
// reads them here and sends back the ones the user chose (this background may
// have been a service worker that stopped meanwhile: they come whole).
import { api, text } from "./api.js";
import { addTasks, linksToHandOver } from "./handOver.js";
import { kPageOps } from "../lib/messages.js";

// Pickers whose links are kept: the last few opened.
const kPickersKept = 8;
const kPickerPage = "picker/picker.html";
const pickers = new Map();  // id -> { page, links, openerTabId }
let nextPicker = 1;

export async function openPicker(found, tab) {
  const id = String(nextPicker++);
  pickers.set(id, { page: found.page, links: found.links, openerTabId: tab.id });
  while (pickers.size > kPickersKept) pickers.delete(pickers.keys().next().value);
  const url = api.runtime.getURL(kPickerPage) + "?id=" + id;
  await api.tabs.create({ url, index: tab.index + 1, openerTabId: tab.id, windowId: tab.windowId });
}

function fromOurPage(sender) {
  return sender.id === api.runtime.id && typeof sender.url === "string" && sender.url.startsWith(api.runtime.getURL(""));
}

// The chosen links {url, text} of the page; the picker's tab closes and its
// page's tab comes back.
async function handOver(page, chosen, openerTabId, senderTab) {
  const links = linksToHandOver(chosen);
  const answer = await addTasks(page, links, "Download links", text("reasonLinksChosen", links.length));
  if (senderTab) {
    if (Number.isInteger(openerTabId)) api.tabs.update(openerTabId, { active: true }).catch(() => {});
    api.tabs.remove(senderTab.id).catch(() => {});
  }
  return { handedOver: links.length, ok: Boolean(answer && answer.ok) };
}

function onPageMessage(message, sender, respond) {
  if (!fromOurPage(sender) || !message || typeof message !== "object") return false;
  if (message.op === kPageOps.pickerLinks) {
    const picker = typeof message.id === "string" ? pickers.get(message.id) : undefined;
    respond(picker ?? null);
    return false;
  }
  if (message.op === kPageOps.pickerHandOver) {
    const { page, links, openerTabId } = message;
    if (typeof page !== "string" || !Array.isArray(links)) {
      respond(null);
      return false;
    }
    handOver(page, links, openerTabId, sender.tab).then(respond, () => respond(null));
    return true;
  }
  return false;
}

export function startPicker() {
  api.runtime.onMessage.addListener(onPageMessage);
}
