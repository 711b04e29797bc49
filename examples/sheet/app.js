// The example sheet: a grid edited in place, files read and written through
// the program's native commands. The formats themselves live in formats.js.
import {
  baseName, convertDocument, formatForPath, insertColumn, insertRow, joinPath,
  newDocument, parseDocument, removeColumn, removeRow, serializeDocument,
} from "./formats.js";

const $ = (id) => document.getElementById(id);

const core = window.__BRINDLEX__?.core;
const bridge = typeof core?.invoke === "function" ? core : null;

const EXTENSIONS = [".table.md", ".md", ".markdown", ".txt", ".csv"];
const DEFAULT_FILE_NAME = "classeur.table.md";
const FOLDER_KEY = "brindlex-vellumory.sheet.folder";
const NO_BRIDGE = "Pont natif absent : cette page n'est pas ouverte dans Brindlex Vellumory. "
  + "Le tableau reste modifiable, mais les fichiers ne peuvent être ni ouverts ni enregistrés.";

const state = {
  doc: newDocument("markdown"),
  path: null,
  modified: false,
  folder: null,
  names: [],
  cell: { row: 0, col: 0 }, // last cell with the focus; row -1 is the header row
  busy: false,
};

// ------------------------------------------------------------ Status line

function setStatus(text, kind = "info") {
  const status = $("status");
  status.textContent = text;
  status.dataset.kind = kind;
}

// A command's failure text has already been shown, verbatim, when this is thrown.
class CommandFailed extends Error {}

async function call(name, args = {}) {
  if (!bridge) {
    setStatus(NO_BRIDGE, "warning");
    throw new CommandFailed(NO_BRIDGE);
  }
  try {
    return await bridge.invoke(name, args);
  } catch (failure) {
    const text = typeof failure === "string" ? failure : String(failure?.message ?? failure);
    setStatus(text, "error");
    throw new CommandFailed(text);
  }
}

// Runs one user action; pickers can stay open for long, so a second click
// meanwhile is ignored rather than queued.
async function action(work) {
  if (state.busy) return;
  state.busy = true;
  document.body.setAttribute("aria-busy", "true");
  try {
    await work();
  } catch (error) {
    if (!(error instanceof CommandFailed)) setStatus(String(error?.message ?? error), "error");
  } finally {
    state.busy = false;
    document.body.removeAttribute("aria-busy");
  }
}

// ------------------------------------------------------------ Title

function renderTitle() {
  const name = state.path ? baseName(state.path) : "Nouveau classeur";
  $("file-name").textContent = name;
  $("file-path").textContent = state.path ?? "Pas encore enregistré";
  $("file-path").title = state.path ?? "";
  $("modified").hidden = !state.modified;
  $("file-format").textContent = state.doc.kind === "csv" ? "CSV" : "Markdown";
  document.body.dataset.modified = state.modified ? "1" : "0";
  document.title = `${state.modified ? "• " : ""}${name} — Brindlex Vellumory`;
}

function markModified() {
  // A file that had no table gets one as soon as the user fills it in.
  if (state.doc.kind === "markdown") state.doc.hasTable = true;
  if (!state.modified) {
    state.modified = true;
    renderTitle();
  }
}

// ------------------------------------------------------------ Grid

const EDITABLE = (() => {
  const probe = document.createElement("div");
  probe.contentEditable = "plaintext-only";
  return probe.contentEditable === "plaintext-only" ? "plaintext-only" : "true";
})();

function editableCell(tag, text, align) {
  const cell = document.createElement(tag);
  cell.textContent = text;
  cell.contentEditable = EDITABLE;
  cell.spellcheck = false;
  cell.tabIndex = 0;
  if (align) cell.style.textAlign = align;
  return cell;
}

function renderGrid() {
  const { doc } = state;
  const align = (col) => (doc.kind === "markdown" ? doc.align?.[col] || "" : "");

  const headRow = document.createElement("tr");
  const corner = document.createElement("th");
  corner.className = "corner";
  corner.setAttribute("aria-hidden", "true");
  headRow.append(corner);
  doc.header.forEach((text, col) => {
    const th = editableCell("th", text, align(col));
    th.scope = "col";
    th.dataset.header = "";
    th.dataset.col = String(col);
    headRow.append(th);
  });

  const body = document.createElement("tbody");
  doc.rows.forEach((row, r) => {
    const tr = document.createElement("tr");
    const number = document.createElement("th");
    number.className = "row-number";
    number.scope = "row";
    number.textContent = String(r + 1);
    tr.append(number);
    row.forEach((text, col) => {
      const td = editableCell("td", text, align(col));
      td.dataset.row = String(r);
      td.dataset.col = String(col);
      tr.append(td);
    });
    body.append(tr);
  });

  const head = document.createElement("thead");
  head.append(headRow);
  $("grid").replaceChildren(head, body);
}

function cellElement(row, col) {
  return row < 0
    ? $("grid").querySelector(`th[data-header][data-col="${col}"]`)
    : $("grid").querySelector(`td[data-row="${row}"][data-col="${col}"]`);
}

function cellPosition(el) {
  if (!el?.dataset || el.dataset.col === undefined) return null;
  return { row: "header" in el.dataset ? -1 : Number(el.dataset.row), col: Number(el.dataset.col) };
}

function focusCell(row, col, selectAll = true) {
  const { doc } = state;
  const r = Math.max(-1, Math.min(row, doc.rows.length - 1));
  const c = Math.max(0, Math.min(col, doc.header.length - 1));
  const el = cellElement(r, c);
  if (!el) return;
  el.focus();
  const range = document.createRange();
  range.selectNodeContents(el);
  if (!selectAll) range.collapse(false);
  const selection = getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  el.scrollIntoView({ block: "nearest", inline: "nearest" });
}

function caretOffsets(el) {
  const selection = getSelection();
  if (!selection.rangeCount) return null;
  const range = selection.getRangeAt(0);
  const before = range.cloneRange();
  before.selectNodeContents(el);
  before.setEnd(range.startContainer, range.startOffset);
  const start = before.toString().length;
  return { start, end: start + range.toString().length, length: el.textContent.length };
}

function setCellValue(pos, text) {
  if (pos.row < 0) state.doc.header[pos.col] = text;
  else state.doc.rows[pos.row][pos.col] = text;
}

function cellValue(pos) {
  return pos.row < 0 ? state.doc.header[pos.col] : state.doc.rows[pos.row][pos.col];
}

let valueOnFocus = "";

function onFocusIn(event) {
  const pos = cellPosition(event.target);
  if (!pos) return;
  state.cell = pos;
  valueOnFocus = cellValue(pos);
}

function onInput(event) {
  const pos = cellPosition(event.target);
  if (!pos) return;
  // Cells hold one line: a pipe table has no room for more.
  const text = event.target.textContent.replace(/\r\n|\r|\n/g, " ");
  setCellValue(pos, text);
  markModified();
}

function onKeyDown(event) {
  const pos = cellPosition(event.target);
  if (!pos || event.isComposing) return;
  const last = state.doc.rows.length - 1;
  const width = state.doc.header.length;
  const move = (row, col) => { event.preventDefault(); focusCell(row, col); };

  switch (event.key) {
    case "Tab": {
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      if (event.shiftKey) {
        if (pos.col > 0) move(pos.row, pos.col - 1);
        else if (pos.row > -1) move(pos.row - 1, width - 1);
        else event.preventDefault();
      } else if (pos.col < width - 1) {
        move(pos.row, pos.col + 1);
      } else if (pos.row < last) {
        move(pos.row + 1, 0);
      } else {
        // Tab past the last cell opens a new row, as in a word-processor table.
        event.preventDefault();
        insertRow(state.doc, last + 1);
        markModified();
        renderGrid();
        focusCell(last + 1, 0);
      }
      return;
    }
    case "Enter":
      move(event.shiftKey ? pos.row - 1 : pos.row + 1, pos.col);
      return;
    case "ArrowUp":
      if (!event.shiftKey) move(pos.row - 1, pos.col);
      return;
    case "ArrowDown":
      if (!event.shiftKey) move(pos.row + 1, pos.col);
      return;
    case "ArrowLeft": {
      const caret = caretOffsets(event.target);
      if (!event.shiftKey && caret && caret.start === 0 && caret.end === 0 && pos.col > 0) {
        move(pos.row, pos.col - 1);
      }
      return;
    }
    case "ArrowRight": {
      const caret = caretOffsets(event.target);
      if (!event.shiftKey && caret && caret.start === caret.length && caret.end === caret.length
          && pos.col < width - 1) {
        move(pos.row, pos.col + 1);
      }
      return;
    }
    case "Escape":
      // Gives the cell back the text it had when it took the focus.
      event.preventDefault();
      if (event.target.textContent !== valueOnFocus) {
        event.target.textContent = valueOnFocus;
        setCellValue(pos, valueOnFocus);
        markModified();
      }
      focusCell(pos.row, pos.col);
      return;
    default:
  }
}

// Text copied from another spreadsheet (tabs between cells, one line per
// row) fills the grid from the active cell, growing it when needed.
function onPaste(event) {
  const pos = cellPosition(event.target);
  const text = event.clipboardData?.getData("text/plain");
  if (!pos || text === undefined) return;
  event.preventDefault();
  const lines = text.replace(/(\r\n|\r|\n)$/, "").split(/\r\n|\r|\n/);
  if (lines.length === 1 && !lines[0].includes("\t")) {
    document.execCommand("insertText", false, lines[0]);
    return;
  }
  const { doc } = state;
  const block = lines.map((line) => line.split("\t"));
  const startRow = pos.row;
  block.forEach((cells, i) => {
    const row = startRow + i;
    if (row >= doc.rows.length) insertRow(doc, doc.rows.length);
    cells.forEach((value, j) => {
      const col = pos.col + j;
      while (col >= doc.header.length) insertColumn(doc, doc.header.length, nextColumnTitle());
      setCellValue({ row, col }, value);
    });
  });
  markModified();
  renderGrid();
  focusCell(pos.row, pos.col);
  setStatus(`${block.length} ligne(s) collée(s).`);
}

function nextColumnTitle() {
  const taken = new Set(state.doc.header);
  let n = state.doc.header.length + 1;
  while (taken.has(`Colonne ${n}`)) n++;
  return `Colonne ${n}`;
}

function addRow() {
  const at = state.cell.row + 1; // after the active row; the header puts it first
  insertRow(state.doc, at);
  markModified();
  renderGrid();
  focusCell(at, state.cell.col);
}

function deleteRow() {
  const { row, col } = state.cell;
  if (state.doc.rows.length === 0) {
    setStatus("Le tableau n'a aucune ligne à supprimer.");
    return;
  }
  if (row < 0) {
    setStatus("La ligne d'en-tête ne peut pas être supprimée : choisissez une cellule du corps du tableau.");
    return;
  }
  removeRow(state.doc, Math.min(row, state.doc.rows.length - 1));
  markModified();
  renderGrid();
  focusCell(Math.min(row, state.doc.rows.length - 1), col);
}

function addColumn() {
  const at = state.cell.col + 1;
  insertColumn(state.doc, at, nextColumnTitle());
  markModified();
  renderGrid();
  focusCell(state.cell.row, at);
}

function deleteColumn() {
  const { row, col } = state.cell;
  if (!removeColumn(state.doc, Math.min(col, state.doc.header.length - 1))) {
    setStatus("Le tableau doit garder au moins une colonne.");
    return;
  }
  markModified();
  renderGrid();
  focusCell(row, Math.min(col, state.doc.header.length - 1));
}

// ------------------------------------------------------------ Documents

function showDocument(doc, path) {
  state.doc = doc;
  state.path = path;
  state.modified = false;
  state.cell = { row: 0, col: 0 };
  renderTitle();
  renderGrid();
  renderFolder();
}

function openText(content, path) {
  const doc = parseDocument(content, path);
  showDocument(doc, path);
  if (doc.kind === "markdown" && !doc.hasTable) {
    setStatus(`Ouvert : ${path}. Aucun tableau dans ce fichier : son texte est conservé, `
      + "et le tableau sera ajouté à la fin dès que vous le remplirez.");
  } else {
    setStatus(`Ouvert : ${path}`, "success");
  }
}

const discardDialog = $("confirm-discard");

function confirmDiscard() {
  if (!state.modified) return Promise.resolve(true);
  if (typeof discardDialog.showModal !== "function") {
    return Promise.resolve(window.confirm("Abandonner les modifications non enregistrées ?"));
  }
  // Answered from the buttons themselves: some engines deliver the dialog's
  // "close" event late.
  return new Promise((resolve) => {
    const finish = (discard) => {
      discardDialog.removeEventListener("click", onClick);
      discardDialog.removeEventListener("cancel", onCancel);
      if (discardDialog.open) discardDialog.close();
      resolve(discard);
    };
    const onClick = (event) => {
      const answer = event.target.closest?.("button[data-answer]")?.dataset.answer;
      if (answer) finish(answer === "discard");
    };
    const onCancel = (event) => { event.preventDefault(); finish(false); };
    discardDialog.addEventListener("click", onClick);
    discardDialog.addEventListener("cancel", onCancel);
    discardDialog.showModal();
    discardDialog.querySelector('[data-answer="cancel"]').focus();
  });
}

async function openPath(path) {
  const content = await call("read_text_file", { path });
  if (!(await confirmDiscard())) {
    setStatus("Ouverture annulée : les modifications en cours sont conservées.");
    return;
  }
  openText(content, path);
}

async function openFromPicker() {
  const path = await call("pick_open_path");
  if (path === null || path === undefined) {
    setStatus("Ouverture annulée.");
    return;
  }
  await openPath(path);
}

async function writeTo(path) {
  // Saving under another extension changes the format; it is only kept once
  // the write has succeeded.
  const kind = formatForPath(path);
  const doc = convertDocument(state.doc, kind);
  const old = state.doc;
  const lostText = doc !== old && old.kind === "markdown" && (old.hasTable
    ? old.prefix.trim() !== "" || old.suffix.trim() !== ""
    : old.original.trim() !== "");
  await call("write_text_file", { path, content: serializeDocument(doc) });

  const converted = doc !== state.doc;
  state.doc = doc;
  state.path = path;
  state.modified = false;
  renderTitle();
  if (converted) renderGrid();
  let message = `Enregistré : ${path}`;
  if (converted) message += kind === "csv" ? " (converti en CSV" : " (converti en tableau Markdown";
  if (converted) message += lostText ? " ; le texte autour du tableau n'a pas été repris)" : ")";
  setStatus(message, "success");
  if (state.folder && isInFolder(path, state.folder) && !state.names.includes(baseName(path))) {
    await listFolder(state.folder, { quiet: true });
  } else {
    renderFolder();
  }
}

async function saveAs() {
  const filename = state.path ? baseName(state.path) : DEFAULT_FILE_NAME;
  const path = await call("pick_save_path", { filename });
  if (path === null || path === undefined) {
    setStatus("Enregistrement annulé.");
    return;
  }
  await writeTo(path);
}

async function save() {
  if (state.path) await writeTo(state.path);
  else await saveAs();
}

// ------------------------------------------------------------ Folder

function isInFolder(path, folder) {
  return joinPath(folder, baseName(path)) === path;
}

function renderFolder() {
  const list = $("folder-list");
  const info = $("folder-path");
  $("btn-refresh").hidden = !state.folder;
  if (!state.folder) {
    info.textContent = "Aucun dossier ouvert. Choisissez «\u00a0Dossier…\u00a0» pour voir ses tableaux.";
    info.title = "";
    list.replaceChildren();
    return;
  }
  info.textContent = state.folder;
  info.title = state.folder;
  const items = state.names.map((name) => {
    const li = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = name;
    button.title = joinPath(state.folder, name);
    button.dataset.name = name;
    const path = joinPath(state.folder, name);
    if (path === state.path) button.setAttribute("aria-current", "true");
    button.addEventListener("click", () => action(() => openPath(path)));
    li.append(button);
    return li;
  });
  if (items.length === 0) {
    const li = document.createElement("li");
    li.className = "empty";
    li.textContent = "Aucun fichier .table.md, .md, .markdown, .txt ou .csv ici.";
    items.push(li);
  }
  list.replaceChildren(...items);
}

async function listFolder(folder, { quiet = false } = {}) {
  const found = new Set();
  for (const ext of EXTENSIONS) {
    for (const name of await call("list_dir", { path: folder, ext })) found.add(name);
  }
  // Plain code-unit order, the same order the folder command itself uses.
  state.names = [...found].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  state.folder = folder;
  try { localStorage.setItem(FOLDER_KEY, folder); } catch { /* storage may be off */ }
  renderFolder();
  if (!quiet) {
    const n = state.names.length;
    setStatus(`Dossier ${folder} : ${n} fichier${n > 1 ? "s" : ""}.`, "success");
  }
}

async function pickFolder() {
  const folder = await call("pick_directory");
  if (folder === null || folder === undefined) {
    setStatus("Choix du dossier annulé.");
    return;
  }
  await listFolder(folder);
}

async function refreshFolder() {
  if (!state.folder) return;
  if (!(await call("dir_exists", { path: state.folder }))) {
    setStatus(`Le dossier ${state.folder} n'existe plus.`, "warning");
    forgetFolder();
    return;
  }
  await listFolder(state.folder);
}

function forgetFolder() {
  state.folder = null;
  state.names = [];
  try { localStorage.removeItem(FOLDER_KEY); } catch { /* storage may be off */ }
  renderFolder();
}

// The folder of the last session comes back if it still exists.
async function restoreFolder() {
  let folder = null;
  try { folder = localStorage.getItem(FOLDER_KEY); } catch { /* storage may be off */ }
  if (!folder) return;
  if (await call("dir_exists", { path: folder })) {
    await listFolder(folder, { quiet: true });
  } else {
    forgetFolder();
  }
}

// ------------------------------------------------------------ Start

function bindEvents() {
  const grid = $("grid");
  grid.addEventListener("focusin", onFocusIn);
  grid.addEventListener("input", onInput);
  grid.addEventListener("keydown", onKeyDown);
  grid.addEventListener("paste", onPaste);

  $("btn-open").addEventListener("click", () => action(openFromPicker));
  $("btn-folder").addEventListener("click", () => action(pickFolder));
  $("btn-refresh").addEventListener("click", () => action(refreshFolder));
  $("btn-save").addEventListener("click", () => action(save));
  $("btn-save-as").addEventListener("click", () => action(saveAs));
  $("btn-associate").addEventListener("click", () => action(async () => {
    setStatus(await call("associate_files"), "success");
  }));
  $("btn-row-add").addEventListener("click", addRow);
  $("btn-row-remove").addEventListener("click", deleteRow);
  $("btn-col-add").addEventListener("click", addColumn);
  $("btn-col-remove").addEventListener("click", deleteColumn);

  document.addEventListener("keydown", (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
    const key = event.key.toLowerCase();
    if (key === "s") {
      event.preventDefault();
      if (bridge) action(event.shiftKey ? saveAs : save);
      else setStatus(NO_BRIDGE, "warning");
    } else if (key === "o") {
      event.preventDefault();
      if (bridge) action(openFromPicker);
      else setStatus(NO_BRIDGE, "warning");
    }
  });
}

async function start() {
  bindEvents();
  renderTitle();
  renderGrid();
  renderFolder();

  if (!bridge) {
    for (const button of document.querySelectorAll("[data-native]")) button.disabled = true;
    $("about").textContent = "À propos : exemple de classeur pour Brindlex Vellumory, ouvert ici hors de l'application.";
    setStatus(NO_BRIDGE, "warning");
    document.body.dataset.ready = "1";
    return;
  }

  try {
    const url = await call("get_server_url");
    $("about").textContent = `À propos : exemple de classeur pour Brindlex Vellumory, servi par ${url}`;
  } catch { /* shown in the status line */ }

  try { await restoreFolder(); } catch { /* shown in the status line */ }

  try {
    const startup = await call("open_from_arg");
    if (startup) openText(startup.content, startup.path);
    else setStatus("Prêt : nouveau classeur, pas encore enregistré.");
  } catch { /* the failure text stays in the status line */ }

  document.body.dataset.ready = "1";
}

start();
