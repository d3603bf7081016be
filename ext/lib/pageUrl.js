// The page a link comes from, as it goes to the download manager.

// The URL without its fragment: no server sees the fragment, and a page may
// write anything there.
export function withoutFragment(url) {
  const hash = url.indexOf("#");
  return hash < 0 ? url : url.slice(0, hash);
}
