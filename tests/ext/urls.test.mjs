// Which URLs go to the download manager, and which sites the button is off on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { isDownloadableUrl } from "../../ext/lib/downloadableUrl.js";
import { buttonOnFor, hostOf } from "../../ext/lib/sites.js";
import { defaultSettings } from "../../ext/lib/settings.js";

test("http, https and ftp URLs are downloadable, nothing else is", () => {
  const cases = [
    ["http://example.com/a.zip", true],
    ["HTTPS://example.com/", true],
    ["ftp://files.example.com/pub/x.iso", true],
    ["javascript:void(0)", false],
    ["mailto:someone@example.com", false],
    ["data:text/plain,hello", false],
    ["blob:https://example.com/1234", false],
    ["file:///etc/passwd", false],
    ["about:blank", false],
    [" http://example.com/", false],
    ["", false],
    [undefined, false],
    [{ href: "http://example.com/" }, false],
  ];
  for (const [url, downloadable] of cases) assert.equal(isDownloadableUrl(url), downloadable, String(url));
});

test("a URL's host is its host name, lower case", () => {
  const cases = [
    ["https://Downloads.Example.COM:8443/a.zip", "downloads.example.com"],
    ["http://127.0.0.1:8080/", "127.0.0.1"],
    ["http://[::1]/", "[::1]"],
    ["about:blank", ""],
    ["not a url", ""],
    [null, ""],
  ];
  for (const [url, host] of cases) assert.equal(hostOf(url), host, String(url));
});

test("the button is on everywhere but on the sites turned off, and nowhere when turned off", () => {
  const settings = { ...defaultSettings(), buttonOffSites: ["off.example.com"] };
  const cases = [
    [settings, "https://example.com/page", true],
    [settings, "https://off.example.com/page", false],
    [settings, "https://OFF.example.com:8080/x", false],
    [settings, "https://sub.off.example.com/page", true],
    [settings, "about:blank", true],
    [{ ...settings, buttonEverywhere: false }, "https://example.com/page", false],
  ];
  for (const [given, url, on] of cases) assert.equal(buttonOnFor(given, url), on, url);
});
