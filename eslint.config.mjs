// ESLint over the extension and the JavaScript tools and tests (tools/test).
import js from "@eslint/js";
import globals from "globals";

const kRules = {
  "no-unused-vars": ["error", { args: "none", caughtErrors: "none" }],
  "no-var": "error",
  "prefer-const": "error",
  "one-var": ["error", "never"],
  "eqeqeq": ["error", "always"],
  "no-implicit-globals": "error",
};

export default [
  // tools/browser/user.js is Firefox preferences, not a script.
  { ignores: ["build/**", "node_modules/**", "tools/browser/user.js"] },
  js.configs.recommended,
  { rules: kRules },
  {
    files: ["ext/background/**/*.js", "ext/lib/**/*.js", "ext/log/**/*.js"],
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.browser, ...globals.webextensions, ...globals.serviceworker },
    },
  },
  {
    // The extension's own pages: popup, options, link picker.
    files: ["ext/pages/**/*.js", "ext/popup/**/*.js", "ext/options/**/*.js", "ext/picker/**/*.js"],
    languageOptions: { sourceType: "module", globals: { ...globals.browser, ...globals.webextensions } },
  },
  {
    // Classic scripts sharing one object, made by base.js.
    files: ["ext/content/**/*.js"],
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.browser, ...globals.webextensions, kestrix: "readonly" },
    },
  },
  {
    files: ["ext/content/base.js"],
    languageOptions: { globals: { kestrix: "off" } },
    // The one global of the content scripts.
    rules: { "no-var": "off", "no-implicit-globals": "off", "no-unused-vars": ["error", { varsIgnorePattern: "^kestrix$" }] },
  },
  {
    files: ["tools/**/*.mjs", "tests/**/*.mjs", "eslint.config.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node } },
  },
  {
    // Pages the real-browser tests serve.
    files: ["tests/browser/site/**/*.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.browser } },
  },
];
