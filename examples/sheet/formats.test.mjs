// Tests of the sheet's file formats: run with `node --test examples/sheet/`.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  baseName, convertDocument, csvField, detectLineEnding, escapeMarkdownCell,
  formatForPath, insertColumn, insertRow, joinPath, newDocument, parseCsv,
  parseCsvRecords, parseDocument, parseMarkdown, removeColumn, removeRow,
  serializeCsv, serializeDocument, serializeMarkdown, splitMarkdownRow,
} from "./formats.js";

const roundTrip = (text, path) => serializeDocument(parseDocument(text, path));

test("line endings: first break decides, LF by default", () => {
  assert.equal(detectLineEnding("a\r\nb\nc"), "\r\n");
  assert.equal(detectLineEnding("a\nb\r\nc"), "\n");
  assert.equal(detectLineEnding("no break"), "\n");
  assert.equal(detectLineEnding(""), "\n");
  assert.equal(detectLineEnding("\r\n"), "\r\n");
});

test("format and path helpers", () => {
  assert.equal(formatForPath("/d/x.csv"), "csv");
  assert.equal(formatForPath("/d/X.CSV"), "csv");
  for (const p of ["a.table.md", "a.md", "a.markdown", "a.txt", "a", "", null]) {
    assert.equal(formatForPath(p), "markdown");
  }
  assert.equal(baseName("/home/u/budget.table.md"), "budget.table.md");
  assert.equal(baseName("C:\\Users\\u\\x.csv"), "x.csv");
  assert.equal(baseName("plain.md"), "plain.md");
  assert.equal(baseName(""), "");
  assert.equal(joinPath("/home/u", "a.md"), "/home/u/a.md");
  assert.equal(joinPath("/", "a.md"), "/a.md");
  assert.equal(joinPath("/home/u/", "a.md"), "/home/u/a.md");
});

test("markdown rows: pipes, escapes and outer pipes", () => {
  assert.deepEqual(splitMarkdownRow("| a | b |"), ["a", "b"]);
  assert.deepEqual(splitMarkdownRow("a | b"), ["a", "b"]);
  assert.deepEqual(splitMarkdownRow("| a \\| b | c |"), ["a | b", "c"]);
  assert.deepEqual(splitMarkdownRow("|  | x |  |"), ["", "x", ""]);
  assert.equal(splitMarkdownRow("no pipe here"), null);
  assert.equal(escapeMarkdownCell("a|b"), "a\\|b");
  assert.equal(escapeMarkdownCell("one\r\ntwo\nthree"), "one two three");
});

test("markdown cell escaping undoes itself, backslashes included", () => {
  for (const cell of ["a|b", "a\\|b", "a\\\\|b", "\\", "|", "x\\", "\\n", "a | b | c"]) {
    const doc = newDocument("markdown");
    doc.header = ["h", "k"];
    doc.align = ["", ""];
    doc.rows = [[cell, "end"]];
    const back = parseMarkdown(serializeMarkdown(doc));
    assert.deepEqual(back.rows, [[cell, "end"]], `cell ${JSON.stringify(cell)}`);
  }
});

test("markdown: table read with the text around it", () => {
  const text = "# Budget\n\nIntro.\n\n| Poste | Montant |\n| --- | ---: |\n| Loyer | 800 |\n| Café \\| thé | 12 |\n\nFin.\n";
  const doc = parseMarkdown(text);
  assert.equal(doc.kind, "markdown");
  assert.equal(doc.eol, "\n");
  assert.equal(doc.hasTable, true);
  assert.deepEqual(doc.header, ["Poste", "Montant"]);
  assert.deepEqual(doc.align, ["", "right"]);
  assert.deepEqual(doc.rows, [["Loyer", "800"], ["Café | thé", "12"]]);
  assert.equal(doc.prefix, "# Budget\n\nIntro.\n\n");
  assert.equal(doc.suffix, "\n\nFin.\n");
  assert.equal(serializeMarkdown(doc), text);
});

test("markdown: CRLF survives a round trip and new rows use it", () => {
  const text = "Notes\r\n\r\n| a | b |\r\n| --- | --- |\r\n| 1 | 2 |\r\n\r\nsuite\r\n";
  const doc = parseMarkdown(text);
  assert.equal(doc.eol, "\r\n");
  assert.equal(serializeMarkdown(doc), text);
  insertRow(doc, doc.rows.length);
  doc.rows[1] = ["3", "4"];
  const out = serializeMarkdown(doc);
  assert.equal(out, "Notes\r\n\r\n| a | b |\r\n| --- | --- |\r\n| 1 | 2 |\r\n| 3 | 4 |\r\n\r\nsuite\r\n");
  assert.ok(!/[^\r]\n/.test(out), "no bare LF");
});

test("markdown: alignment markers and a table at the very end without a line break", () => {
  const text = "| g | c | d | n |\n| :--- | :---: | ---: | --- |\n| 1 | 2 | 3 | 4 |";
  const doc = parseMarkdown(text);
  assert.deepEqual(doc.align, ["left", "center", "right", ""]);
  assert.equal(doc.suffix, "");
  assert.equal(serializeMarkdown(doc), text);
});

test("markdown: loose tables are read and written in the canonical form", () => {
  const doc = parseMarkdown("a|b\n-|-\n1|2\n3\n");
  assert.deepEqual(doc.header, ["a", "b"]);
  // A row without any pipe ends the table.
  assert.deepEqual(doc.rows, [["1", "2"]]);
  assert.equal(serializeMarkdown(doc), "| a | b |\n| --- | --- |\n| 1 | 2 |\n3\n");
});

test("markdown: ragged rows are padded, nothing is dropped", () => {
  const doc = parseMarkdown("| a | b |\n| --- | --- |\n| 1 |\n| 1 | 2 | 3 |\n");
  assert.deepEqual(doc.header, ["a", "b", ""]);
  assert.deepEqual(doc.rows, [["1", "", ""], ["1", "2", "3"]]);
  assert.deepEqual(doc.align, ["", "", ""]);
});

test("markdown: a separator of the wrong width is no table", () => {
  const doc = parseMarkdown("Titre | sous-titre\n---\ntexte\n");
  assert.equal(doc.hasTable, false);
});

test("markdown: only the first table is the sheet, later ones stay text", () => {
  const text = "| a |\n| --- |\n| 1 |\n\n| b |\n| --- |\n| 2 |\n";
  const doc = parseMarkdown(text);
  assert.deepEqual(doc.rows, [["1"]]);
  assert.equal(doc.suffix, "\n\n| b |\n| --- |\n| 2 |\n");
  assert.equal(serializeMarkdown(doc), text);
});

test("markdown: a text without a table comes back unchanged until edited", () => {
  for (const text of ["", "Juste du texte.", "Ligne 1\r\nLigne 2\r\n", "\n"]) {
    const doc = parseMarkdown(text);
    assert.equal(doc.hasTable, false);
    assert.equal(serializeMarkdown(doc), text);
  }
  const doc = parseMarkdown("Courses\r\n");
  doc.hasTable = true;
  doc.header = ["Article"];
  doc.align = [""];
  doc.rows = [["Pain"]];
  assert.equal(serializeMarkdown(doc), "Courses\r\n\r\n| Article |\r\n| --- |\r\n| Pain |\r\n");

  const bare = parseMarkdown("sans fin de ligne");
  Object.assign(bare, { hasTable: true, header: ["x"], align: [""], rows: [] });
  assert.equal(serializeMarkdown(bare), "sans fin de ligne\n\n| x |\n| --- |\n");

  const empty = parseMarkdown("");
  Object.assign(empty, { hasTable: true, header: ["x"], align: [""], rows: [["1"]] });
  assert.equal(serializeMarkdown(empty), "| x |\n| --- |\n| 1 |\n");
});

test("markdown: a byte-order mark is kept", () => {
  const text = "\uFEFF| a |\r\n| --- |\r\n| é |\r\n";
  const doc = parseMarkdown(text);
  assert.equal(doc.bom, true);
  assert.deepEqual(doc.header, ["a"]);
  assert.equal(serializeMarkdown(doc), text);
});

test("csv: RFC 4180 quoting", () => {
  assert.deepEqual(parseCsvRecords('a,"b,c","d ""e""",\n'), [["a", "b,c", 'd "e"', ""]]);
  assert.deepEqual(parseCsvRecords('"multi\r\nline",x\r\ny,z'), [["multi\r\nline", "x"], ["y", "z"]]);
  assert.deepEqual(parseCsvRecords("a\n\nb\n"), [["a"], [""], ["b"]]);
  assert.deepEqual(parseCsvRecords(""), []);
  assert.deepEqual(parseCsvRecords('""'), [[""]]);
  assert.equal(csvField("plain"), "plain");
  assert.equal(csvField("a,b"), '"a,b"');
  assert.equal(csvField('say "hi"'), '"say ""hi"""');
  assert.equal(csvField("two\nlines"), '"two\nlines"');
  assert.equal(csvField(" spaces kept "), " spaces kept ");
});

test("csv: round trips keep line endings, quoting and the final line break", () => {
  const cases = [
    "Nom,Ville\nAlice,Paris\nBob,\"Lyon, France\"\n",
    "Nom,Ville\r\nAlice,Paris\r\nBob,\"Lyon, France\"\r\n",
    "a,b\r\n1,2",
    'q,r\n"il dit ""oui""",x\n',
    '"multi\r\nligne",x\r\ny,z\r\n',
    "\uFEFFa;b,c\n",
    "seule\n",
  ];
  for (const text of cases) assert.equal(roundTrip(text, "f.csv"), text, JSON.stringify(text));
});

test("csv: a line break inside quotes does not decide the line ending", () => {
  const text = '"a\nb",c\r\nd,e\r\n';
  const doc = parseCsv(text);
  assert.equal(doc.eol, "\r\n");
  assert.deepEqual(doc.header, ["a\nb", "c"]);
  insertRow(doc, 1);
  assert.equal(serializeCsv(doc), '"a\nb",c\r\nd,e\r\n,\r\n');
});

test("csv: header is the first record; edits are quoted as needed", () => {
  const doc = parseCsv("a,b\r\n1,2\r\n");
  assert.deepEqual(doc.header, ["a", "b"]);
  assert.deepEqual(doc.rows, [["1", "2"]]);
  assert.equal(doc.eol, "\r\n");
  doc.rows[0][1] = "deux, \"2\"";
  insertColumn(doc, 2, "c");
  assert.equal(serializeCsv(doc), 'a,b,c\r\n1,"deux, ""2""",\r\n');
});

test("csv: an empty file gives a blank sheet", () => {
  const doc = parseCsv("");
  assert.ok(doc.header.length > 0);
  assert.equal(doc.eol, "\n");
  assert.equal(doc.finalNewline, true);
});

test("table editing keeps every row and the alignments in step", () => {
  const doc = parseMarkdown("| a | b |\n| :--- | ---: |\n| 1 | 2 |\n");
  insertColumn(doc, 1, "n");
  assert.deepEqual(doc.header, ["a", "n", "b"]);
  assert.deepEqual(doc.align, ["left", "", "right"]);
  assert.deepEqual(doc.rows, [["1", "", "2"]]);
  assert.equal(insertRow(doc, 0), 0);
  assert.deepEqual(doc.rows, [["", "", ""], ["1", "", "2"]]);
  assert.equal(removeColumn(doc, 0), true);
  assert.deepEqual(doc.align, ["", "right"]);
  assert.equal(removeRow(doc, 0), true);
  assert.equal(removeRow(doc, 5), false);
  assert.equal(serializeMarkdown(doc), "| n | b |\n| --- | ---: |\n|  | 2 |\n");
  assert.equal(removeColumn(doc, 0), true);
  assert.equal(removeColumn(doc, 0), false, "the last column stays");
});

test("new documents and conversion between formats", () => {
  const md = newDocument("markdown");
  assert.equal(md.header.length, 3);
  assert.equal(parseMarkdown(serializeMarkdown(md)).rows.length, md.rows.length);

  const src = parseMarkdown("Avant\r\n\r\n| a | b |\r\n| --- | --- |\r\n| 1,5 | x |\r\n");
  const csv = convertDocument(src, "csv");
  assert.equal(serializeCsv(csv), 'a,b\r\n"1,5",x\r\n');
  const back = convertDocument(parseCsv('a,b\n"x|y",2\n'), "markdown");
  assert.equal(serializeMarkdown(back), "| a | b |\n| --- | --- |\n| x\\|y | 2 |\n");
});

test("random sheets survive writing and reading back in both formats", () => {
  // Small seeded generator so that a failure can be replayed.
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const alphabet = ["a", "é", " ", ",", '"', "|", "\\", "\n", "\r\n", "x", "1", ":", "-"];
  const cell = (markdown) => {
    let s = "";
    for (let n = Math.floor(next() * 6); n > 0; n--) s += alphabet[Math.floor(next() * alphabet.length)];
    // Markdown cells are one trimmed line: that is all a pipe table can hold.
    return markdown ? s.replace(/\r\n|\n/g, " ").trim() : s;
  };
  for (let round = 0; round < 300; round++) {
    const markdown = round % 2 === 0;
    const doc = newDocument(markdown ? "markdown" : "csv");
    doc.eol = next() < 0.5 ? "\n" : "\r\n";
    const columns = 1 + Math.floor(next() * 4);
    doc.header = Array.from({ length: columns }, () => cell(markdown));
    doc.rows = Array.from({ length: Math.floor(next() * 4) }, () =>
      Array.from({ length: columns }, () => cell(markdown)));
    if (markdown) doc.align = doc.header.map(() => ["", "left", "center", "right"][Math.floor(next() * 4)]);
    // A CSV record made of one empty field is an empty line; keep it apart
    // from the end of the file, where it could not be told from a final break.
    if (!markdown && columns === 1) doc.rows = doc.rows.map((r) => (r[0] === "" ? ["z"] : r));
    if (!markdown && columns === 1 && doc.header[0] === "") doc.header = ["h"];

    const text = serializeDocument(doc);
    const back = parseDocument(text, markdown ? "t.table.md" : "t.csv");
    assert.deepEqual(back.header, doc.header, `round ${round}: ${JSON.stringify(text)}`);
    assert.deepEqual(back.rows, doc.rows, `round ${round}: ${JSON.stringify(text)}`);
    assert.equal(back.eol, doc.eol, `round ${round}: line ending`);
    assert.equal(serializeDocument(back), text, `round ${round}`);
  }
});
