// n links (?n=, 100 unless given) of ten kinds in turn, /files/file-I.EXT with
// the text "File I"; then the first again (a duplicate) and a mail link.
"use strict";
(() => {
  const kExtensions = ["zip", "exe", "pdf", "mp3", "mp4", "jpg", "html", "7z", "msi", "docx"];
  const count = Number(new URLSearchParams(location.search).get("n") ?? 100);
  const list = document.getElementById("links");
  function add(href, text) {
    const link = document.createElement("a");
    link.href = href;
    link.textContent = text;
    if (!list.children.length) link.dataset.spot = "first";
    list.append(link);
  }
  for (let i = 0; i < count; ++i) add("/files/file-" + i + "." + kExtensions[i % kExtensions.length], "File " + i);
  add("/files/file-0.zip", "File 0 again");
  add("mailto:someone@example.com", "Write to us");
})();
