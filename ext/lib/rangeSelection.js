// Choosing rows as in a file list: a click toggles one row and makes it the
// anchor; a Shift+click gives every row from the anchor to the clicked one the
// anchor's state. Rows are named by keys in the order shown.

// The keys a Shift+click on `to` sets, in order shown: from the anchor to it,
// both included; just `to` when the anchor is not among the shown keys.
export function rangeKeys(shownKeys, anchor, to) {
  const end = shownKeys.indexOf(to);
  if (end < 0) return [];
  const start = shownKeys.indexOf(anchor);
  if (start < 0) return [to];
  return shownKeys.slice(Math.min(start, end), Math.max(start, end) + 1);
}

// A selection over keys: chosen (a Set) changes in place; returns what a
// click did, { keys, chosen } (the keys changed and their new state).
export function createSelection(chosen = new Set()) {
  let anchor = null;

  function click(shownKeys, key, shift) {
    if (shift && anchor !== null && shownKeys.includes(anchor)) {
      const state = chosen.has(anchor);
      const keys = rangeKeys(shownKeys, anchor, key);
      for (const each of keys) {
        if (state) chosen.add(each);
        else chosen.delete(each);
      }
      return { keys, chosen: state };
    }
    anchor = key;
    const state = !chosen.has(key);
    if (state) chosen.add(key);
    else chosen.delete(key);
    return { keys: [key], chosen: state };
  }

  // Every shown key chosen (all) or none of them; keys not shown keep theirs.
  function setAll(shownKeys, state) {
    for (const key of shownKeys) {
      if (state) chosen.add(key);
      else chosen.delete(key);
    }
  }

  return { chosen, click, setAll, anchor: () => anchor };
}
