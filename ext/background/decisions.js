// The background's log of its last decisions, for the user to read in the
// extension's console and on the page the toolbar button opens.
import { api, text } from "./api.js";
import { createDecisionLog } from "../lib/decisionLog.js";
import { kOps } from "../lib/messages.js";

export const decisions = createDecisionLog();

const kVerdictText = Object.freeze({
  offered: "decisionLineOffered",
  handedOver: "decisionLineTaken",
  kept: "decisionLineKept",
});

// The line a decision shows as: "kept: why" and the URL.
export function decisionLine(decision) {
  return text(kVerdictText[decision.verdict], decision.reason) + " (" + decision.url + ")";
}

export function logDecision(url, verdict, reason) {
  const decision = { time: Date.now(), url, verdict, reason };
  if (!decisions.add(decision)) return;
  console.info("Kestrix: " + decisionLine(decision));
}

// The extension's own pages (not a tab's content) read the log.
function onPageMessage(message, sender, respond) {
  if (sender.id !== api.runtime.id) return false;
  if (sender.tab && !String(sender.url).startsWith(api.runtime.getURL(""))) return false;
  if (!message || message.op !== kOps.decisionLog) return false;
  respond(decisions.entries().map((decision) => ({ ...decision, line: decisionLine(decision) })));
  return false;
}

export function startDecisions() {
  api.runtime.onMessage.addListener(onPageMessage);
}
