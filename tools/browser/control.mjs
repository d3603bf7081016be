// Remote control of the run's browser, for the cases that look past the
// page: the extension's toolbar title, and the extension turned off and on
// again (Firefox) or reloaded (Chromium) while its pages stay open.
// Chromium: the DevTools protocol on a pipe; Firefox: Marionette on a port
// of the run's own.
import { connect } from "node:net";
import { appendFileSync, existsSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";
import * as h from "./harness.mjs";
import { chromiumExtensionId } from "./build-ext.mjs";

const kExtensionId = "browser-helper@kestrix.net";
const kStartMs = 60 * 1000;

// The browser as h.StartBrowser gives it, with ToolbarTitle(),
// RestartExtension() and (Chromium only) ContentListeners(pageUrl, type).
export function StartControlledBrowser(url) {
  return h.kBrowser === "chromium" ? StartControlledChromium(url) : StartControlledFirefox(url);
}

async function StartControlledChromium(url) {
  const browser = await h.StartChromium(url, { args: ["--remote-debugging-pipe"], stdio: ["pipe", "pipe"] });
  const toBrowser = browser.child.stdio[3];
  const fromBrowser = browser.child.stdio[4];
  const pending = new Map();
  const contexts = [];  // the scripts' worlds of the pages attached to
  let nextId = 1;
  let buffered = "";
  fromBrowser.setEncoding("utf8");
  fromBrowser.on("data", (chunk) => {
    buffered += chunk;
    for (let end = buffered.indexOf("\0"); end >= 0; end = buffered.indexOf("\0")) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.method === "Runtime.executionContextCreated") contexts.push({ ...message.params.context, sessionId: message.sessionId });
      const waiter = pending.get(message.id);
      if (!waiter) continue;
      pending.delete(message.id);
      if (message.error) waiter.reject(new Error(waiter.method + ": " + message.error.message));
      else waiter.resolve(message.result);
    }
  });
  function Send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) => pending.set(id, { method, resolve, reject }));
  }
  function FindTarget(kind, urlPrefix) {
    return h.WaitFor("a " + kind + " at " + urlPrefix, async () => {
      const { targetInfos } = await Send("Target.getTargets");
      return targetInfos.find((info) => info.type === kind && info.url.startsWith(urlPrefix));
    }, kStartMs, 200);
  }
  async function EvaluateIn(sessionId, expression, more = {}) {
    const { result, exceptionDetails } = await Send("Runtime.evaluate",
      { expression, awaitPromise: true, returnByValue: true, ...more }, sessionId);
    if (exceptionDetails) throw new Error(expression + ": " + JSON.stringify(exceptionDetails));
    return result.value;
  }
  async function Evaluate(kind, urlPrefix, expression) {
    const target = await FindTarget(kind, urlPrefix);
    const { sessionId } = await Send("Target.attachToTarget", { targetId: target.targetId, flatten: true });
    try {
      return await EvaluateIn(sessionId, expression);
    } finally {
      Send("Target.detachFromTarget", { sessionId }).catch(() => {});
    }
  }
  // How many listeners of that event the top document of the page has in
  // the extension's world (its content scripts').
  async function ContentListeners(pageUrl, type) {
    const target = await FindTarget("page", pageUrl);
    const { sessionId } = await Send("Target.attachToTarget", { targetId: target.targetId, flatten: true });
    try {
      await Send("Runtime.enable", {}, sessionId);
      await h.Sleep(500);
      const ours = contexts.filter((context) => context.sessionId === sessionId && context.auxData?.frameId === target.targetId &&
        context.origin.startsWith("chrome-extension://" + chromiumExtensionId()));
      let count = 0;
      for (const context of ours) {
        count += await EvaluateIn(sessionId, "(getEventListeners(document)[" + JSON.stringify(type) + "] || []).length",
          { contextId: context.id, includeCommandLineAPI: true });
      }
      return count;
    } finally {
      Send("Target.detachFromTarget", { sessionId }).catch(() => {});
    }
  }
  const worker = "chrome-extension://" + chromiumExtensionId() + "/";
  return {
    ...browser,
    InWorker: (expression) => Evaluate("service_worker", worker, expression),
    ToolbarTitle: () => Evaluate("service_worker", worker, "chrome.action.getTitle({})"),
    // Turned off and on again from the browser's extensions page, in a tab
    // of its own that goes again.
    RestartExtension: async () => {
      const { targetId } = await Send("Target.createTarget", { url: "chrome://extensions/" });
      try {
        const id = JSON.stringify(chromiumExtensionId());
        return await Evaluate("page", "chrome://extensions/",
          "chrome.management.setEnabled(" + id + ", false).then(() => chrome.management.setEnabled(" + id + ", true))" +
          ".then(() => chrome.management.get(" + id + ")).then((info) => info.enabled)");
      } finally {
        await Send("Target.closeTarget", { targetId });
      }
    },
    ContentListeners,
  };
}

async function StartControlledFirefox(url) {
  const profile = h.Env("KX_PROFILE");
  const portFile = join(profile, "MarionetteActivePort");
  rmSync(portFile, { force: true });
  appendFileSync(join(profile, "user.js"), "user_pref(\"marionette.port\", 0);\n");
  const browser = await h.StartFirefox(url, { args: ["--marionette", "--remote-allow-system-access"] });
  const port = Number(await h.WaitFor("Marionette's port", () => existsSync(portFile) && readFileSync(portFile, "utf8").trim(),
    kStartMs, 200));
  const socket = connect(port, "127.0.0.1");
  const pending = new Map();
  let nextId = 1;
  let buffered = "";
  let greeted;
  const greeting = new Promise((resolve) => {
    greeted = resolve;
  });
  socket.setEncoding("utf8");
  socket.on("data", (chunk) => {
    buffered += chunk;
    for (;;) {
      const colon = buffered.indexOf(":");
      if (colon < 0) return;
      const length = Number(buffered.slice(0, colon));
      if (Buffer.byteLength(buffered.slice(colon + 1)) < length) return;
      const bytes = Buffer.from(buffered.slice(colon + 1));
      const message = JSON.parse(bytes.subarray(0, length).toString());
      buffered = bytes.subarray(length).toString();
      if (!Array.isArray(message)) {
        greeted(message);
        continue;
      }
      const [, id, error, result] = message;
      const waiter = pending.get(id);
      if (!waiter) continue;
      pending.delete(id);
      if (error) waiter.reject(new Error(waiter.command + ": " + (error.message ?? JSON.stringify(error))));
      else waiter.resolve(result);
    }
  });
  function Send(command, parameters = {}) {
    const id = nextId++;
    const body = JSON.stringify([0, id, command, parameters]);
    socket.write(Buffer.byteLength(body) + ":" + body);
    return new Promise((resolve, reject) => pending.set(id, { command, resolve, reject }));
  }
  await greeting;
  await Send("WebDriver:NewSession", { capabilities: {} });
  await Send("Marionette:SetContext", { value: "chrome" });
  async function InChrome(script) {
    const { value } = await Send("WebDriver:ExecuteScript", { script, args: [] });
    return value;
  }
  const widget = kExtensionId.replace(/[^a-z0-9_-]/g, "_") + "-browser-action";
  const child = browser.child;
  child.on("exit", () => socket.destroy());
  return {
    ...browser,
    // The widget holds the button, which carries the title.
    ToolbarTitle: () => InChrome(`
      const widget = window.document.getElementById(${JSON.stringify(widget)});
      const button = widget?.querySelector(".unified-extensions-item-action-button") ?? widget;
      return button?.getAttribute("tooltiptext") ?? null;`),
    RestartExtension: () => InChrome(`
      const { AddonManager } = ChromeUtils.importESModule("resource://gre/modules/AddonManager.sys.mjs");
      return (async () => {
        const addon = await AddonManager.getAddonByID(${JSON.stringify(kExtensionId)});
        await addon.disable();
        await addon.enable();
        return addon.isActive;
      })();`),
    ContentListeners: null,
  };
}
