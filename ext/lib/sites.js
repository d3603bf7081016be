// Sites as the settings name them: by host.

// The host of a URL, lower case, or "" when it has none or is no URL.
export function hostOf(url) {
  if (typeof url !== "string") return "";
  try {
    return new URL(url).hostname.toLowerCase();
  } catch {
    return "";
  }
}

// Whether the download button is offered on the page at url.
export function buttonOnFor(settings, url) {
  if (!settings.buttonEverywhere) return false;
  const host = hostOf(url);
  return !host || !settings.buttonOffSites.includes(host);
}
