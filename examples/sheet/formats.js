// Reading and writing the sheet's file formats, with no DOM use so that Node
// can test it directly.
//
// A document is a plain object:
//   kind      "markdown" or "csv"
//   header    array of header cell texts (one per column)
//   rows      array of body rows, each an array with one text per column
//   eol       "\n" or "\r\n": the line ending the file is written back with
//   bom       true when the text began with U+FEFF (kept on write)
// Markdown documents also carry:
//   prefix    text before the table, kept byte for byte
//   suffix    text after the table's last row (starting with its line break)
//   align     one of "", "left", "center", "right" per column
//   hasTable  false while a file without any table has not been edited: it is
//             then written back as `original` instead of gaining a table
// CSV documents also carry:
//   finalNewline  whether the last record ended with a line break

const BOM = "\uFEFF";

export const DEFAULT_COLUMNS = 3;
export const DEFAULT_ROWS = 5;

/** The line ending of a text: that of its first line break, LF when none. */
export function detectLineEnding(text) {
  const lf = text.indexOf("\n");
  if (lf > 0 && text[lf - 1] === "\r") return "\r\n";
  return "\n";
}

/** Picks the format from a file name: CSV by extension, Markdown otherwise. */
export function formatForPath(path) {
  return /\.csv$/i.test(path ?? "") ? "csv" : "markdown";
}

/** Last component of a path, with "/" or "\" as separators. */
export function baseName(path) {
  if (!path) return "";
  const trimmed = path.replace(/[\\/]+$/, "");
  const cut = Math.max(trimmed.lastIndexOf("/"), trimmed.lastIndexOf("\\"));
  return trimmed.slice(cut + 1);
}

/** Joins a folder and a file name with "/", without doubling a separator. */
export function joinPath(folder, name) {
  if (folder === "") return name;
  return /[\\/]$/.test(folder) ? folder + name : `${folder}/${name}`;
}

function stripBom(text) {
  return text.startsWith(BOM) ? [true, text.slice(1)] : [false, text];
}

function blankTable(columns = DEFAULT_COLUMNS, rows = DEFAULT_ROWS) {
  return {
    header: Array.from({ length: columns }, (_, i) => `Colonne ${i + 1}`),
    rows: Array.from({ length: rows }, () => Array(columns).fill("")),
  };
}

/** An empty document of the given kind, as for a sheet never saved. */
export function newDocument(kind = "markdown") {
  const { header, rows } = blankTable();
  if (kind === "csv") {
    return { kind, header, rows, eol: "\n", bom: false, finalNewline: true };
  }
  return {
    kind: "markdown", header, rows, eol: "\n", bom: false,
    prefix: "", suffix: "\n", align: header.map(() => ""), hasTable: true,
  };
}

// Pads every row to the widest one so that the grid is rectangular.
function squareUp(header, rows, align) {
  const width = Math.max(header.length, ...rows.map((r) => r.length), 1);
  const pad = (r) => (r.length < width ? [...r, ...Array(width - r.length).fill("")] : r);
  return {
    header: pad(header),
    rows: rows.map(pad),
    align: align ? [...align, ...Array(Math.max(0, width - align.length)).fill("")] : undefined,
  };
}

// ---------------------------------------------------------------- Markdown

/** Escapes a cell for a pipe table: "|" becomes "\|"; line breaks become spaces. */
export function escapeMarkdownCell(text) {
  return text.replace(/\r\n|\r|\n/g, " ").replace(/\|/g, "\\|");
}

/**
 * Splits one table line into its cell texts, or returns null when the line
 * holds no unescaped "|". Only "\|" is an escape here; every other backslash
 * stays as written, so escaping and splitting undo each other exactly.
 */
export function splitMarkdownRow(line) {
  const cells = [];
  let cell = "";
  let pipes = 0;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (c === "\\" && line[i + 1] === "|") {
      cell += "|";
      i++;
    } else if (c === "|") {
      cells.push(cell);
      cell = "";
      pipes++;
    } else {
      cell += c;
    }
  }
  cells.push(cell);
  if (pipes === 0) return null;
  // Optional leading and trailing pipes do not open or close a cell.
  if (cells[0].trim() === "") cells.shift();
  if (cells.length > 0 && cells[cells.length - 1].trim() === "") cells.pop();
  return cells.map((c) => c.trim());
}

const SEPARATOR_CELL = /^:?-+:?$/;

function parseSeparator(line) {
  if (!line.includes("-")) return null;
  const cells = splitMarkdownRow(line) ?? [line.trim()];
  if (cells.length === 0 || !cells.every((c) => SEPARATOR_CELL.test(c))) return null;
  return cells.map((c) => {
    const left = c.startsWith(":");
    const right = c.endsWith(":");
    if (left && right) return "center";
    if (right) return "right";
    if (left) return "left";
    return "";
  });
}

// Lines with their offsets: start, end of content, start of the next line.
function lines(text) {
  const out = [];
  let start = 0;
  while (start <= text.length) {
    const lf = text.indexOf("\n", start);
    if (lf === -1) {
      out.push({ start, end: text.length, next: text.length + 1 });
      break;
    }
    const end = lf > start && text[lf - 1] === "\r" ? lf - 1 : lf;
    out.push({ start, end, next: lf + 1 });
    start = lf + 1;
  }
  return out;
}

/** Reads the first pipe table of a Markdown text; everything around it is kept. */
export function parseMarkdown(source) {
  const [bom, text] = stripBom(source);
  const eol = detectLineEnding(text);
  const all = lines(text);
  const content = (l) => text.slice(l.start, l.end);

  for (let i = 0; i + 1 < all.length; i++) {
    const header = splitMarkdownRow(content(all[i]));
    if (!header || header.length === 0) continue;
    const align = parseSeparator(content(all[i + 1]));
    if (!align || align.length !== header.length) continue;

    const rows = [];
    let last = i + 1;
    for (let j = i + 2; j < all.length; j++) {
      const line = content(all[j]);
      if (line.trim() === "") break;
      const cells = splitMarkdownRow(line);
      if (!cells) break;
      rows.push(cells);
      last = j;
    }
    const square = squareUp(header, rows, align);
    return {
      kind: "markdown", eol, bom,
      header: square.header, rows: square.rows, align: square.align,
      prefix: text.slice(0, all[i].start),
      suffix: text.slice(all[last].end),
      hasTable: true,
    };
  }

  // No table: show a blank one, to be appended after an empty line once the
  // user fills it in; until then the text is written back untouched.
  const { header, rows } = blankTable();
  let prefix = text;
  if (prefix !== "" && !prefix.endsWith("\n")) prefix += eol;
  if (prefix !== "" && !/\n[ \t]*\r?\n$/.test(prefix) && prefix !== eol) prefix += eol;
  return {
    kind: "markdown", eol, bom, header, rows, align: header.map(() => ""),
    prefix, suffix: eol, hasTable: false, original: text,
  };
}

const SEPARATOR_TEXT = { "": "---", left: ":---", center: ":---:", right: "---:" };

function markdownLine(cells) {
  return `| ${cells.map(escapeMarkdownCell).join(" | ")} |`;
}

/** The table alone, its lines joined by the document's line ending. */
export function markdownTable(doc) {
  const align = doc.header.map((_, i) => SEPARATOR_TEXT[doc.align?.[i] ?? ""] ?? "---");
  return [
    markdownLine(doc.header),
    `| ${align.join(" | ")} |`,
    ...doc.rows.map(markdownLine),
  ].join(doc.eol);
}

export function serializeMarkdown(doc) {
  const bom = doc.bom ? BOM : "";
  if (!doc.hasTable) return bom + doc.original;
  return bom + doc.prefix + markdownTable(doc) + doc.suffix;
}

// ---------------------------------------------------------------------- CSV

/**
 * Reads RFC 4180 CSV: comma separator, fields optionally in double quotes,
 * "" for a quote inside quotes, line breaks allowed inside quotes. Records
 * end at CRLF or LF. A final line break does not start another record.
 */
export function parseCsvRecords(text) {
  return scanCsv(text).records;
}

// Also reports the first record terminator, which decides the line ending:
// a line break inside a quoted field says nothing about the file's own.
function scanCsv(text) {
  const records = [];
  let eol = null;
  let record = [];
  let field = "";
  let quoted = false;
  let i = 0;
  let atRecordStart = true;

  const endField = () => { record.push(field); field = ""; };
  const endRecord = () => { endField(); records.push(record); record = []; atRecordStart = true; };

  while (i < text.length) {
    const c = text[i];
    if (quoted) {
      if (c === '"') {
        if (text[i + 1] === '"') { field += '"'; i += 2; continue; }
        quoted = false; i++; continue;
      }
      field += c; i++; continue;
    }
    atRecordStart = false;
    if (c === '"' && field === "") { quoted = true; i++; continue; }
    if (c === ",") { endField(); i++; continue; }
    if (c === "\r" && text[i + 1] === "\n") { eol ??= "\r\n"; endRecord(); i += 2; continue; }
    if (c === "\n") { eol ??= "\n"; endRecord(); i++; continue; }
    field += c; i++;
  }
  if (!atRecordStart || quoted) endRecord();
  return { records, eol: eol ?? detectLineEnding(text) };
}

export function parseCsv(source) {
  const [bom, text] = stripBom(source);
  const { records, eol } = scanCsv(text);
  const finalNewline = text === "" || /\n$/.test(text);
  if (records.length === 0) {
    const { header, rows } = blankTable();
    return { kind: "csv", eol, bom, header, rows, finalNewline: true };
  }
  const square = squareUp(records[0], records.slice(1));
  return { kind: "csv", eol, bom, header: square.header, rows: square.rows, finalNewline };
}

/** Quotes a CSV field only when it has to: a comma, a quote or a line break. */
export function csvField(text) {
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function serializeCsv(doc) {
  const lines = [doc.header, ...doc.rows].map((r) => r.map(csvField).join(","));
  return (doc.bom ? BOM : "") + lines.join(doc.eol) + (doc.finalNewline ? doc.eol : "");
}

// ------------------------------------------------------------ Whole files

/** Reads a file's text in the format its name calls for. */
export function parseDocument(text, path) {
  return formatForPath(path) === "csv" ? parseCsv(text) : parseMarkdown(text);
}

export function serializeDocument(doc) {
  return doc.kind === "csv" ? serializeCsv(doc) : serializeMarkdown(doc);
}

/**
 * The same table in another format, for "save as" under another extension.
 * Text around a Markdown table has no place in CSV and is dropped.
 */
export function convertDocument(doc, kind) {
  if (doc.kind === kind) return doc;
  const header = [...doc.header];
  const rows = doc.rows.map((r) => [...r]);
  if (kind === "csv") {
    return { kind, header, rows, eol: doc.eol, bom: doc.bom, finalNewline: true };
  }
  return {
    kind: "markdown", header, rows, eol: doc.eol, bom: doc.bom,
    prefix: "", suffix: doc.eol, align: header.map(() => ""), hasTable: true,
  };
}

// ------------------------------------------------------- Table editing

/** Inserts an empty body row before index `at` (clamped). */
export function insertRow(doc, at) {
  const index = Math.max(0, Math.min(at, doc.rows.length));
  doc.rows.splice(index, 0, Array(doc.header.length).fill(""));
  return index;
}

/** Removes body row `at`; returns false when there is no such row. */
export function removeRow(doc, at) {
  if (at < 0 || at >= doc.rows.length) return false;
  doc.rows.splice(at, 1);
  return true;
}

/** Inserts an empty column before index `at` (clamped). */
export function insertColumn(doc, at, title = "") {
  const index = Math.max(0, Math.min(at, doc.header.length));
  doc.header.splice(index, 0, title);
  doc.rows.forEach((r) => r.splice(index, 0, ""));
  if (doc.align) doc.align.splice(index, 0, "");
  return index;
}

/** Removes column `at`; the last remaining column is never removed. */
export function removeColumn(doc, at) {
  if (doc.header.length <= 1 || at < 0 || at >= doc.header.length) return false;
  doc.header.splice(at, 1);
  doc.rows.forEach((r) => r.splice(at, 1));
  if (doc.align) doc.align.splice(at, 1);
  return true;
}
