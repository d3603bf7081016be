// Owns the one port to the native messaging host "net.kestrix.bridge", which
// drives the download manager's component: checks and hides from the content
// scripts, and the two context menu entries that hand links over.
"use strict";

(() => {
  const { api, kCheck, kHide, kCollectLinks, kContextLink, LinkComment, IsDownloadableUrl } = kestrix;

  const kHostName = "net.kestrix.bridge";
  const kFirstRetryMs = 1000;
  const kLastRetryMs = 60 * 1000;
  const kMarkupLimit = 1024 * 1024;
  const kPageLimit = 64 * 1024;
  const kMenuLink = "kestrix-download-link";
  const kMenuAllLinks = "kestrix-download-all-links";
  // Both menu entries queue without committing, as a click on the download
  // button does: the download manager asks the user what to do with them.
  const kCommit = false;
  const kMissingHostHelp =
    "Kestrix: the download manager's bridge (native messaging host \"" + kHostName + "\") " +
    "could not be started. Install the Kestrix download manager and run \"KestrixBridge.exe --register\" " +
    "in its folder, then restart the browser.";

  const action = api.browserAction ?? api.action;
  let port = null;
  let answered = false;  // the current port has answered at least once
  let retryMs = kFirstRetryMs;
  let retryTimer = 0;
  let nextId = 1;
  let shownProblem = "";
  let offerOutstanding = false;  // a check went to the host and no hide since
  const requests = new Map();  // id -> what was asked, for the log

  function ShowProblem(text) {
    if (text === shownProblem) return;  // the same again at each retry
    shownProblem = text;
    console.error(text);
    action.setBadgeBackgroundColor({ color: "#C0282D" });
    action.setBadgeText({ text: "!" });
    action.setTitle({ title: text });
  }

  function ShowWorking() {
    shownProblem = "";
    action.setBadgeText({ text: "" });
    action.setTitle({ title: "Kestrix" });
  }

  function Connect() {
    clearTimeout(retryTimer);
    retryTimer = 0;
    answered = false;
    port = api.runtime.connectNative(kHostName);
    port.onMessage.addListener(OnAnswer);
    port.onDisconnect.addListener(OnDisconnect);
  }

  function OnDisconnect(closed) {
    const error = closed.error ?? api.runtime.lastError;
    const reason = error && error.message ? error.message : "the host ended";
    if (closed === port) port = null;
    for (const [id, what] of requests) console.warn("Kestrix: no answer to " + what + " (" + id + ")");
    requests.clear();
    offerOutstanding = false;
    if (answered) console.warn("Kestrix: the bridge went away (" + reason + "); connecting again");
    else ShowProblem(kMissingHostHelp + " (" + reason + ")");
    retryTimer = setTimeout(Connect, retryMs);
    retryMs = Math.min(retryMs * 2, kLastRetryMs);
  }

  function OnAnswer(answer) {
    if (!answered) {
      answered = true;
      retryMs = kFirstRetryMs;
      ShowWorking();
    }
    if (!answer || typeof answer !== "object") return;
    const what = requests.get(answer.id);
    requests.delete(answer.id);
    if (answer.ok !== true) {
      console.warn("Kestrix: the bridge refused " + (what ?? "a request") + ": " + answer.error);
      return;
    }
    if (answer.leftOut > 0)
      console.warn("Kestrix: " + answer.leftOut + " link(s) could not be handed over as they are (" + what + ")");
  }

  // Sends one request. Hover traffic waits for a retry already planned;
  // a hand-off the user asked for connects at once.
  function Send(request, what, urgent) {
    if (!port) {
      if (retryTimer && !urgent) return;
      Connect();
    }
    const id = nextId++;
    request.id = id;
    try {
      port.postMessage(request);
    } catch (error) {
      // The host went away and onDisconnect is still to come.
      console.warn("Kestrix: not sent (" + error.message + ")");
      return;
    }
    if (what) requests.set(id, what);
  }

  function Hide() {
    if (!offerOutstanding) return;
    offerOutstanding = false;
    Send({ op: "hide" }, null, false);
  }

  function Check(page, markup) {
    offerOutstanding = true;
    Send({ op: "check", page, markup }, null, false);
  }

  function AddTasks(page, links, what) {
    if (typeof page !== "string" || !Array.isArray(links)) return;
    const wanted = links.filter((link) => IsDownloadableUrl(link.url));
    if (!wanted.length) {
      console.warn("Kestrix: nothing to hand over (" + what + ")");
      return;
    }
    Send({ op: "addTasks", page, links: wanted, commit: kCommit }, what, true);
  }

  function OnContentMessage(message, sender) {
    if (sender.id !== api.runtime.id || !sender.tab) return false;
    if (!message || typeof message !== "object") return false;
    if (message.op === kHide) {
      Hide();
    } else if (message.op === kCheck) {
      const { page, markup } = message;
      if (typeof page !== "string" || typeof markup !== "string") return false;
      if (!page || page.length > kPageLimit || !markup || markup.length > kMarkupLimit) return false;
      Check(page, markup);
    }
    return false;
  }

  function AskFrame(tab, frameId, op) {
    return api.tabs.sendMessage(tab.id, { op }, { frameId: frameId ?? 0 });
  }

  async function OnMenuClicked(info, tab) {
    const page = info.frameUrl ?? info.pageUrl;
    try {
      if (info.menuItemId === kMenuLink) {
        let link = { url: info.linkUrl, comment: LinkComment(info.linkText) };
        if (typeof info.linkText !== "string") {
          const found = tab ? await AskFrame(tab, info.frameId, kContextLink) : null;
          if (found && found.url === info.linkUrl) link.comment = found.comment;
        }
        AddTasks(page, [link], "Download link");
      } else if (info.menuItemId === kMenuAllLinks) {
        if (!tab) return;
        const found = await AskFrame(tab, info.frameId, kCollectLinks);
        if (!found) {
          console.warn("Kestrix: this page's links cannot be read");
          return;
        }
        AddTasks(found.page, found.links, "Download all links");
      }
    } catch (error) {
      console.warn("Kestrix: " + error.message);
    }
  }

  function CreateMenus() {
    api.contextMenus.create({ id: kMenuLink, title: "Download link with Kestrix", contexts: ["link"] });
    api.contextMenus.create({
      id: kMenuAllLinks,
      title: "Download all links with Kestrix",
      contexts: ["page", "frame"],
    });
  }

  // Chromium keeps an extension's menu entries from its install on, while its
  // service worker comes and goes; Firefox's background page makes them at
  // each start.
  if (api.runtime.getManifest().background.service_worker)
    api.runtime.onInstalled.addListener(() => api.contextMenus.removeAll(CreateMenus));
  else Promise.resolve(api.contextMenus.removeAll()).then(CreateMenus);
  api.contextMenus.onClicked.addListener(OnMenuClicked);
  api.runtime.onMessage.addListener(OnContentMessage);
  api.tabs.onActivated.addListener(Hide);
  Connect();
})();
