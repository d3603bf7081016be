// The content scripts' long-lived ports, one from each frame: a hover's
// messages come over it in order, without the cost of a message channel
// each, and the background can reach every frame at once.
import { api } from "./api.js";
import { kFramePort, kOps } from "../lib/messages.js";
import { noteFrameMessage, onTimingStarted, timingOn } from "./timing.js";

const ports = new Set();
const messageHooks = [];

// hook(message, sender) for each message of a frame of a tab.
export function onFrameMessage(hook) {
  messageHooks.push(hook);
}

function onConnect(port) {
  if (port.name !== kFramePort) return;
  const sender = port.sender;
  if (!sender || sender.id !== api.runtime.id || !sender.tab) {
    port.disconnect();
    return;
  }
  ports.add(port);
  port.onDisconnect.addListener(() => ports.delete(port));
  port.onMessage.addListener((message) => {
    if (!message || typeof message !== "object") return;
    noteFrameMessage(message);
    for (const hook of messageHooks) hook(message, sender);
  });
  if (timingOn()) port.postMessage({ op: kOps.timing });
}

export function startFramePorts() {
  api.runtime.onConnect.addListener(onConnect);
  onTimingStarted(() => {
    for (const port of ports) port.postMessage({ op: kOps.timing });
  });
}
