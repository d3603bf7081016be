// The rules that decide whether a browser's download goes to the download
// manager, and how a probe's answer is read.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  extensionOf, fileNameOf, hostMatches, probedLength, probeVerdict, ruleVerdict,
} from "../../ext/lib/captureRules.js";
import { mergeSettings } from "../../ext/lib/settings.js";

const kPlain = {
  url: "https://files.example.com/dl/Setup.EXE",
  page: "https://www.example.com/downloads.html",
  fileName: "Setup.EXE",
  totalBytes: 5000,
  incognito: false,
  ownDownload: false,
  posted: false,
  bypassHeld: false,
};

test("file names and their extensions, from either kind of path", () => {
  const cases = [
    ["/home/user/Downloads/a.zip", "a.zip", "zip"],
    ["C:\\Users\\u\\Downloads\\Setup 2.0.EXE", "Setup 2.0.EXE", "exe"],
    ["archive.tar.gz", "archive.tar.gz", "gz"],
    [".bashrc", ".bashrc", ""],
    ["README", "README", ""],
    ["", "", ""],
  ];
  for (const [path, name, extension] of cases) {
    assert.equal(fileNameOf(path), name, path);
    assert.equal(extensionOf(name), extension, path);
  }
  assert.equal(fileNameOf(undefined), "");
});

test("site patterns: exact hosts, and wildcards that cover the site itself", () => {
  const cases = [
    ["example.com", "example.com", true],
    ["example.com", "www.example.com", false],
    ["*.example.com", "www.example.com", true],
    ["*.example.com", "a.b.example.com", true],
    ["*.example.com", "example.com", true],
    ["*.example.com", "badexample.com", false],
    ["*.example.com", "example.com.evil.net", false],
    ["files*.example.com", "files2.example.com", true],
    ["example.*", "example.org", true],
    ["127.0.0.1", "127.0.0.1", true],
    ["*", "anything.net", true],
    ["example.com", "", false],
  ];
  for (const [pattern, host, expected] of cases) assert.equal(hostMatches(pattern, host), expected, pattern + " ~ " + host);
});

test("the rules: each reason to keep a download, and a download they take", () => {
  const cases = [
    // [what differs, settings stored, verdict, reason, substitutions]
    [{}, {}, true, "takenRules", []],
    [{}, { captureEnabled: false }, false, "keptCaptureOff", []],
    [{ ownDownload: true }, {}, false, "keptOwnDownload", []],
    [{ url: "blob:https://www.example.com/1f0e" }, {}, false, "keptNotNetwork", []],
    [{ url: "data:application/zip;base64,UEsFBg==" }, {}, false, "keptNotNetwork", []],
    [{ url: "file:///tmp/a.zip" }, {}, false, "keptNotNetwork", []],
    [{ url: "ftp://ftp.example.com/a.zip", fileName: "a.zip" }, {}, true, "takenRules", []],
    [{ incognito: true }, {}, false, "keptPrivate", []],
    [{ incognito: true }, { capturePrivate: true }, true, "takenRules", []],
    [{ posted: true }, {}, false, "keptPosted", []],
    [{ bypassHeld: true }, {}, false, "keptBypassKey", []],
    [{}, { captureOffSites: ["*.example.com"] }, false, "keptSiteOff", ["www.example.com"]],
    [{}, { captureOffSites: ["files.example.com"] }, false, "keptSiteOff", ["files.example.com"]],
    [{}, { captureOffSites: ["other.net"] }, true, "takenRules", []],
    [{ fileName: "notes.txt" }, {}, false, "keptType", ["notes.txt"]],
    [{ fileName: "index.html" }, {}, false, "keptType", ["index.html"]],
    [{ fileName: "photo.JPG" }, {}, false, "keptType", ["photo.JPG"]],
    [{ fileName: "Movie.MKV" }, {}, true, "takenRules", []],
    [{ fileName: "README" }, {}, false, "keptType", ["README"]],
    [{ fileName: "notes.txt" }, { captureTypes: ["txt"] }, true, "takenRules", []],
    [{ fileName: null }, {}, true, "takenRules", []],
    [{ fileName: null, bypassHeld: true }, {}, false, "keptBypassKey", []],
    [{}, { captureMinBytes: 10000 }, false, "keptSmall", [5000, 10000]],
    [{}, { captureMinBytes: 5000 }, true, "takenRules", []],
    [{ totalBytes: -1 }, { captureMinBytes: 10000 }, true, "takenRules", []],
    [{ totalBytes: 0 }, { captureMinBytes: 10000 }, true, "takenRules", []],
  ];
  for (const [differs, stored, take, reason, substitutions] of cases) {
    const got = ruleVerdict(mergeSettings(stored), { ...kPlain, ...differs });
    assert.deepEqual({ take: got.take, reason: got.reason, substitutions: got.substitutions },
      { take, reason, substitutions }, JSON.stringify([differs, stored]));
  }
});

test("the probe's length: a 206's whole length, a 200's body, else unknown", () => {
  const cases = [
    [206, "bytes 0-0/12345", "1", 12345],
    [206, "bytes 0-0/*", "1", -1],
    [206, undefined, "1", -1],
    [200, undefined, "777", 777],
    [200, undefined, " 777 ", 777],
    [200, undefined, "12abc", -1],
    [200, undefined, null, -1],
    [200, "bytes 0-0/12345", "99999999999999999999", -1],
  ];
  for (const [status, range, length, expected] of cases)
    assert.equal(probedLength(status, range, length), expected, JSON.stringify([status, range, length]));
});

test("the probe's answer: the file, or why the browser keeps it", () => {
  const zip = { fileName: "a.zip", mime: "application/zip", totalBytes: 5000 };
  const good = { failure: "", status: 206, contentType: "application/zip", length: 5000 };
  const cases = [
    [zip, good, true, "takenProbe", [206]],
    [zip, { ...good, status: 200 }, true, "takenProbe", [200]],
    [zip, { ...good, failure: "timeout" }, false, "keptProbeTimeout", [2]],
    [zip, { ...good, failure: "network" }, false, "keptProbeFailed", []],
    [zip, { ...good, status: 403 }, false, "keptProbeStatus", [403]],
    [zip, { ...good, status: 401 }, false, "keptProbeStatus", [401]],
    [zip, { ...good, status: 404 }, false, "keptProbeStatus", [404]],
    [zip, { ...good, status: 410 }, false, "keptProbeStatus", [410]],
    [zip, { ...good, status: 302 }, false, "keptProbeStatus", [302]],
    [zip, { ...good, contentType: "text/html; charset=utf-8" }, false, "keptProbePage", []],
    [zip, { ...good, contentType: "application/xhtml+xml" }, false, "keptProbePage", []],
    [{ ...zip, fileName: "page.html" }, { ...good, contentType: "text/html" }, true, "takenProbe", [206]],
    [{ ...zip, mime: "text/html" }, { ...good, contentType: "text/html" }, true, "takenProbe", [206]],
    [zip, { ...good, length: 1200 }, false, "keptProbeLength", [1200, 5000]],
    [zip, { ...good, length: -1 }, true, "takenProbe", [206]],
    [{ ...zip, totalBytes: -1 }, { ...good, length: 1200 }, true, "takenProbe", [206]],
    [zip, { ...good, contentType: undefined }, true, "takenProbe", [206]],
  ];
  for (const [download, probe, take, reason, substitutions] of cases) {
    const got = probeVerdict(download, probe);
    assert.deepEqual({ take: got.take, reason: got.reason, substitutions: got.substitutions },
      { take, reason, substitutions }, JSON.stringify([download, probe]));
  }
});
