// The background's log of its last decisions, for the popup.
import { createDecisionLog } from "../lib/decisionLog.js";

export const decisions = createDecisionLog();
