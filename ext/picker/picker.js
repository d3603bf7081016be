// The link picker: the frame's links with their names, hosts and kinds; chips
// and a filter narrow the list, clicks (Shift for a range), Space and the
// arrow keys choose; "Download N links" hands the chosen shown ones over.
import { api, applyTexts, ask, text } from "../pages/common.js";
import { kKinds, kindCounts, pickerRows } from "../lib/linkKinds.js";
import { linkFilter } from "../lib/linkFilter.js";
import { createSelection } from "../lib/rangeSelection.js";
import { hostOf } from "../lib/sites.js";
import { kPageOps } from "../lib/messages.js";

const kKindText = {
  archives: "kindArchives", programs: "kindPrograms", documents: "kindDocuments", audio: "kindAudio",
  video: "kindVideo", images: "kindImages", other: "kindOther",
};

const rowsBody = document.getElementById("rows");
const filterBox = document.getElementById("filter");
const downloadButton = document.getElementById("download");
let page = "";
let openerTabId;
let rows = [];           // every row, in the page's order; key = index
let elements = [];       // the table row of each
let shown = [];          // keys shown now, in order
const selection = createSelection();
const kindsOn = new Set();  // chips pressed; none pressed: every kind
let focused = -1;        // the key the keyboard is on

function shownChosen() {
  return shown.filter((key) => selection.chosen.has(key));
}

function showCounts() {
  const count = shownChosen().length;
  downloadButton.textContent = count === 1 ? text("pickerDownloadOne") : text("pickerDownloadMany", count);
  downloadButton.disabled = count === 0;
  document.getElementById("summary").textContent = text("pickerSummary", count, shown.length, rows.length);
  document.title = text("pickerTitle", count, shown.length);
}

function markRow(key) {
  const chosen = selection.chosen.has(key);
  elements[key].classList.toggle("chosen", chosen);
  elements[key].firstChild.firstChild.checked = chosen;
}

function cell(content, title) {
  const td = document.createElement("td");
  td.textContent = content;
  if (title) td.title = title;
  return td;
}

function buildRows() {
  const fragment = document.createDocumentFragment();
  elements = rows.map((row, key) => {
    const tr = document.createElement("tr");
    tr.dataset.key = String(key);
    tr.tabIndex = -1;
    const box = document.createElement("input");
    box.type = "checkbox";
    box.tabIndex = -1;
    box.setAttribute("aria-label", row.name || row.url);
    const first = document.createElement("td");
    first.append(box);
    tr.append(first, cell(row.name || row.url, row.url), cell(row.text, row.text), cell(row.host), cell(text(kKindText[row.kind])));
    fragment.append(tr);
    return tr;
  });
  rowsBody.replaceChildren(fragment);
}

function buildChips() {
  const counts = kindCounts(rows);
  const chips = document.getElementById("chips");
  chips.setAttribute("aria-label", text("pickerChipsLabel"));
  chips.replaceChildren(...kKinds.map((kind) => {
    const chip = document.createElement("button");
    chip.type = "button";
    chip.dataset.kind = kind;
    chip.textContent = text("pickerChip", text(kKindText[kind]), counts[kind]);
    chip.disabled = counts[kind] === 0;
    chip.setAttribute("aria-pressed", "false");
    chip.addEventListener("click", () => {
      if (kindsOn.has(kind)) kindsOn.delete(kind);
      else kindsOn.add(kind);
      chip.setAttribute("aria-pressed", String(kindsOn.has(kind)));
      applyFilter();
    });
    return chip;
  }));
}

function applyFilter() {
  const test = linkFilter(filterBox.value);
  shown = [];
  for (let key = 0; key < rows.length; ++key) {
    const visible = (!kindsOn.size || kindsOn.has(rows[key].kind)) && test(rows[key]);
    elements[key].hidden = !visible;
    if (visible) shown.push(key);
  }
  if (!shown.includes(focused)) focus(-1);
  const empty = document.getElementById("empty");
  empty.hidden = shown.length > 0;
  empty.textContent = rows.length ? text("pickerNothingShown") : text("pickerNoLinks");
  showCounts();
}

function focus(key) {
  if (focused >= 0 && elements[focused]) elements[focused].classList.remove("focused");
  focused = key;
  if (key < 0) return;
  elements[key].classList.add("focused");
  elements[key].focus({ preventScroll: true });
  elements[key].scrollIntoView({ block: "nearest" });
}

function choose(key, shift) {
  const { keys } = selection.click(shown, key, shift);
  for (const each of keys) markRow(each);
  showCounts();
}

function setAll(state) {
  selection.setAll(shown, state);
  for (const key of shown) markRow(key);
  showCounts();
}

async function download() {
  const chosen = shownChosen();
  if (!chosen.length) return;
  downloadButton.disabled = true;
  const links = chosen.map((key) => ({ url: rows[key].url, text: rows[key].text }));
  const answer = await ask({ op: kPageOps.pickerHandOver, page, links, openerTabId });
  if (!answer) {
    document.getElementById("summary").textContent = text("pickerNotHandedOver");
    downloadButton.disabled = false;
  }
}

rowsBody.addEventListener("click", (event) => {
  const tr = event.target.closest("tr");
  if (!tr) return;
  event.preventDefault();
  const key = Number(tr.dataset.key);
  choose(key, event.shiftKey);
  focus(key);
});
rowsBody.addEventListener("keydown", (event) => {
  const at = shown.indexOf(focused);
  if (event.key === "ArrowDown" || event.key === "ArrowUp") {
    event.preventDefault();
    const next = at + (event.key === "ArrowDown" ? 1 : -1);
    if (next < 0) filterBox.focus();
    else if (next < shown.length) focus(shown[next]);
  } else if (event.key === " ") {
    event.preventDefault();
    if (focused >= 0) choose(focused, event.shiftKey);
  } else if (event.key === "Enter") {
    event.preventDefault();
    download();
  }
});
filterBox.addEventListener("input", applyFilter);
filterBox.addEventListener("keydown", (event) => {
  if (event.key === "Enter") {
    event.preventDefault();
    download();
  } else if (event.key === "ArrowDown" && shown.length) {
    event.preventDefault();
    focus(shown[0]);
  }
});
document.getElementById("all").addEventListener("click", () => setAll(true));
document.getElementById("none").addEventListener("click", () => setAll(false));
downloadButton.addEventListener("click", download);
document.getElementById("cancel").addEventListener("click", async () => {
  const own = await api.tabs.getCurrent();
  if (own) api.tabs.remove(own.id);
  else window.close();
});

async function load() {
  applyTexts();
  const id = new URLSearchParams(location.search).get("id") ?? "";
  const found = await ask({ op: kPageOps.pickerLinks, id });
  if (!found) {
    document.getElementById("heading").textContent = text("pickerGone");
    rows = [];
    elements = [];
    applyFilter();
    return;
  }
  page = found.page;
  openerTabId = found.openerTabId;
  rows = pickerRows(found.links);
  document.getElementById("heading").textContent = text("pickerHeading", hostOf(page) || page);
  buildRows();
  buildChips();
  selection.setAll(rows.map((row, key) => key), true);
  for (let key = 0; key < rows.length; ++key) markRow(key);
  applyFilter();
  // autofocus may have come before the tab had the keyboard.
  filterBox.focus();
}

load();
