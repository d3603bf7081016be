// The last decisions the extension took about a URL, for the user to read:
// what was offered, handed over or kept in the browser, and why.

export const kDecisionLogLimit = 100;
export const kVerdicts = Object.freeze(["offered", "handedOver", "kept"]);

// A ring buffer of at most limit decisions {time, url, verdict, reason}.
export function createDecisionLog(limit = kDecisionLogLimit) {
  const kept = [];
  let next = 0;  // where the next decision goes once the buffer is full

  // Keeps one decision; returns false (and keeps nothing) for a malformed one.
  function add({ time, url, verdict, reason }) {
    if (!Number.isFinite(time) || typeof url !== "string" || !kVerdicts.includes(verdict)) return false;
    const decision = Object.freeze({ time, url, verdict, reason: typeof reason === "string" ? reason : "" });
    if (kept.length < limit) {
      kept.push(decision);
    } else {
      kept[next] = decision;
      next = (next + 1) % limit;
    }
    return true;
  }

  // The decisions kept, oldest first.
  function entries() {
    return [...kept.slice(next), ...kept.slice(0, next)];
  }

  function clear() {
    kept.length = 0;
    next = 0;
  }

  return { add, entries, clear };
}
