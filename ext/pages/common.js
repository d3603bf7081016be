// What the extension's own pages share: their texts from the language files,
// questions to the background, and writing a setting.
export const api = globalThis.browser ?? globalThis.chrome;

export function text(name, ...substitutions) {
  return api.i18n.getMessage(name, substitutions.map(String));
}

// Every element's text from its data-text attribute (a message name), its
// title and placeholder from data-title and data-placeholder; the page's
// language the browser's.
export function applyTexts(root = document) {
  for (const element of root.querySelectorAll("[data-text]")) element.textContent = text(element.dataset.text);
  for (const element of root.querySelectorAll("[data-title]")) element.title = text(element.dataset.title);
  for (const element of root.querySelectorAll("[data-placeholder]"))
    element.placeholder = text(element.dataset.placeholder);
  document.documentElement.lang = api.i18n.getUILanguage();
}

// The background's answer to message (null when it gives none).
export async function ask(message) {
  try {
    return (await api.runtime.sendMessage(message)) ?? null;
  } catch (error) {
    console.warn("Kestrix: " + error.message);
    return null;
  }
}

// Stores one setting; the background picks it up at once.
export function saveSetting(name, value) {
  return api.storage.local.set({ [name]: value });
}

// hook() after any setting changed, whoever changed it.
export function onSettingsStored(hook) {
  api.storage.onChanged.addListener((changes, area) => {
    if (area === "local") hook();
  });
}
