// The files behind tests/browser/site/capture/index.html, as a server of
// downloads answers them: plain files sent slowly (so that a download is
// still running while the extension decides) with ranges, a name given by
// Content-Disposition, redirects, files that need the page's cookie, a login
// page, a one-time link and a form that posts. Every request is kept.

export const kCapturePage = "/capture/index.html";
export const kFileBytes = 512 * 1024;
const kChunkBytes = 32 * 1024;
const kChunkEveryMs = 100;
const kSessionCookie = "session=member-7";

// The bytes of a served file: the same for the same name, different names
// differ.
export function FileBytes(name, size = kFileBytes) {
  let seed = 0;
  for (const c of name) seed = (seed * 31 + c.charCodeAt(0)) >>> 0;
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; ++i) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    bytes[i] = seed >>> 24;
  }
  return bytes;
}

// The name a saved download of the path gets in the browser's folder.
export const kSavedName = Object.freeze({
  "/capture/data/7": "Dataset.7z",
  "/capture/get/42": "Report-42.zip",
  "/capture/hop/1": "chain.zip",
  "/capture/post/export.zip": "export.zip",
});

const kTypes = { zip: "application/zip", "7z": "application/x-7z-compressed", txt: "text/plain" };

function HasSession(request) {
  return (request.headers.cookie ?? "").split(/;\s*/).includes(kSessionCookie);
}

// Sends bytes as a download: a range of it at once when one is asked
// (the probe's first byte), the whole of it in slow chunks otherwise.
function SendFile(request, response, name, headers = {}) {
  const bytes = FileBytes(name);
  const extension = name.slice(name.lastIndexOf(".") + 1);
  const common = { "content-type": kTypes[extension] ?? "application/octet-stream", "accept-ranges": "bytes",
    "cache-control": "no-store", ...headers };
  const range = /^bytes=(\d+)-(\d*)$/.exec(request.headers.range ?? "");
  if (range) {
    const first = Number(range[1]);
    const last = range[2] ? Math.min(Number(range[2]), bytes.length - 1) : bytes.length - 1;
    if (first > last) {
      response.writeHead(416, { "content-range": "bytes */" + bytes.length }).end();
      return;
    }
    response.writeHead(206, { ...common, "content-range": "bytes " + first + "-" + last + "/" + bytes.length,
      "content-length": last - first + 1 });
    response.end(bytes.subarray(first, last + 1));
    return;
  }
  response.writeHead(200, { ...common, "content-length": bytes.length });
  let at = 0;
  const timer = setInterval(() => {
    if (response.destroyed) {
      clearInterval(timer);
      return;
    }
    response.write(bytes.subarray(at, at + kChunkBytes));
    at += kChunkBytes;
    if (at >= bytes.length) {
      clearInterval(timer);
      response.end();
    }
  }, kChunkEveryMs);
  response.on("close", () => clearInterval(timer));
}

// A server's handler for StartSite, and the requests it saw.
export function CaptureServer() {
  const requests = [];
  const onceServed = new Set();

  function serve(request, response, path) {
    if (!path.startsWith("/capture/") || path === kCapturePage) return false;
    requests.push({ method: request.method, path, range: request.headers.range ?? "",
      cookie: request.headers.cookie ?? "", referer: request.headers.referer ?? "", at: performance.now() });
    const file = /^\/capture\/files\/([\w.-]+)$/.exec(path);
    if (file) {
      const name = file[1];
      SendFile(request, response, name, name.endsWith(".txt") ? { "content-disposition": "attachment" } : {});
    } else if (path === "/capture/data/7") {
      SendFile(request, response, "Dataset.7z", { "content-type": "application/octet-stream" });
    } else if (path === "/capture/get/42") {
      SendFile(request, response, "Report-42.zip", { "content-disposition": "attachment; filename=\"Report-42.zip\"" });
    } else if (path === "/capture/hop/1" || path === "/capture/hop/2") {
      const next = path === "/capture/hop/1" ? "/capture/hop/2" : "/capture/files/chain.zip";
      response.writeHead(302, { location: next, "cache-control": "no-store" }).end();
    } else if (path === "/capture/members/members.zip") {
      if (HasSession(request)) SendFile(request, response, "members.zip");
      else response.writeHead(403, { "content-type": "text/plain" }).end("members only\n");
    } else if (path === "/capture/account/statement.zip") {
      if (HasSession(request)) SendFile(request, response, "statement.zip");
      else response.writeHead(200, { "content-type": "text/html; charset=utf-8" })
        .end("<!DOCTYPE html><title>Sign in</title><form><input name=user><input type=password></form>\n");
    } else if (path === "/capture/once/onetime.zip") {
      if (onceServed.has(path)) {
        response.writeHead(410, { "content-type": "text/plain" }).end("this link has been used\n");
      } else {
        onceServed.add(path);
        SendFile(request, response, "onetime.zip");
      }
    } else if (path === "/capture/post/export.zip" && request.method === "POST") {
      request.resume();
      request.on("end", () => SendFile(request, response, "export.zip",
        { "content-disposition": "attachment; filename=\"export.zip\"" }));
    } else {
      response.writeHead(404, { "content-type": "text/plain" }).end("not here\n");
    }
    return true;
  }

  return { serve, requests };
}
