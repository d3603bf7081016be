// The link picker's filter: words separated by spaces, a link shown when any
// of them matches. A word with * or ? is a wildcard for the whole file name
// ("*.zip", "setup-?.exe"); a plain word is looked for anywhere in the file
// name, URL or text. Case does not matter.

function wildcardPattern(word) {
  const source = Array.from(word, (character) => {
    if (character === "*") return ".*";
    if (character === "?") return ".";
    return character.replace(/[\\^$.|+()[\]{}]/g, "\\$&");
  }).join("");
  return new RegExp("^" + source + "$", "isu");
}

// A test of a row {name, url, text}: true when the filter shows it. An empty
// filter shows every row.
export function linkFilter(filterText) {
  const words = String(filterText ?? "").toLowerCase().split(/\s+/).filter(Boolean);
  if (!words.length) return () => true;
  const tests = words.map((word) => {
    if (/[*?]/.test(word)) {
      const pattern = wildcardPattern(word);
      return (row) => pattern.test(row.name);
    }
    return (row) => row.name.toLowerCase().includes(word) || row.url.toLowerCase().includes(word) ||
      String(row.text ?? "").toLowerCase().includes(word);
  });
  return (row) => tests.some((test) => test(row));
}
