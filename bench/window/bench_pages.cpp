/*
 * Builds, as strings, the HTML pages and the JavaScript bundle that BenchDesktop registers on its
 * loopback server. Nothing is kept between calls on the C++ side: what varies from run to run
 * reaches a page through its query string, and what it measures leaves through a POST to /report.
 * The start, application and heavy pages time their own loading. The calls, read, write and list
 * pages put the shared helpers ahead of their own script, call the native side, and check the
 * answers so that a wrong one ends in an error report instead of a timing.
 */
#include "bench_pages.hpp"

namespace brindlex::bench::window::pages {
namespace {

// Title and script are pasted in unescaped, so neither may hold markup of its own: a closing
// script tag inside `script`, even within a JavaScript string, would end the element early.
std::string page(const std::string& title, const std::string& script) {
  // The strict directive has to stay ahead of `script`, since it counts only before the first
  // statement.
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head>\n<body><h1>" + title + "</h1>\n<script>\n\"use strict\";\n" + script +
         "\n</script></body></html>\n";
}

// Shared by the pages that call the native side.
constexpr const char* helpers = R"js(
const params = new URLSearchParams(location.search);
const mode = params.get("mode");
const number = (name) => Number(params.get(name));
// Wall-clock milliseconds, comparable with the native side's clock.
const wall = () => performance.timeOrigin + performance.now();
const report = (body) => fetch("/report", { method: "POST", body: JSON.stringify(body) });
const fail = (error) => report({ kind: "error", message: String(error && error.stack ? error.message + "\n" + error.stack : error) });
// A quiet moment between rounds: the previous round's garbage is not the
// next one's cost, and the memory baseline settles.
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs `once` W times unmeasured, then R times; reports the rounds.
async function rounds(kind, once) {
  try {
    for (let i = 0; i < number("warm"); ++i) await once();
    const rounds = [];
    for (let i = 0; i < number("rounds"); ++i) {
      await pause(300);
      const start = wall();
      const begin = performance.now();
      await once();
      const ms = performance.now() - begin;
      rounds.push({ ms, start, end: wall() });
    }
    await report({ kind, rounds });
  } catch (error) {
    fail(error);
  }
}
)js";

}  // namespace

// Needs no query parameters and no helpers: the body it sends is a fixed JSON text.
std::string start_page() {
  return page("start", R"js(
addEventListener("load", () => { fetch("/report", { method: "POST", body: "{\"kind\":\"load\"}" }); });
)js");
}

// The bundle is a blocking script in the head, so it has run before the inline script registers
// its listener, and `ready` tells whether it ran to its last line. The script's timing entry is
// found by the end of its URL, so adding a query string to /app.js would leave `script` null.
std::string application_page() {
  return R"html(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>application</title>
<script src="/app.js"></script>
</head><body><h1>application</h1>
<script>
"use strict";
addEventListener("load", () => {
  // After the load event has ended, so that its end is in the entry.
  setTimeout(() => {
    const [timing] = performance.getEntriesByType("navigation");
    const script = performance.getEntriesByType("resource").find((entry) => entry.name.endsWith("/app.js"));
    const body = { kind: "load", origin: performance.timeOrigin, timing: timing.toJSON(),
                   script: script ? script.toJSON() : null, ready: window.applicationReady === true };
    fetch("/report", { method: "POST", body: JSON.stringify(body) });
  }, 0);
});
</script></body></html>
)html";
}

std::string application_script(std::size_t bytes) {
  // Functions the engine must parse and some it must run, as an
  // application bundle has them, until the size is reached.
  std::string script = "\"use strict\";\nconst table = [];\n";
  // The size is tested before each function, so the result runs past `bytes` by at most one
  // function, its push and the closing line. At some 250 bytes a function, 2 MiB gives about 8,300
  // functions.
  for (int index = 0; script.size() < bytes; ++index) {
    const std::string n = std::to_string(index);
    // The index goes into both the name and the key, so no two functions share a name or a source
    // text. The `| 0` keeps the hash a signed 32-bit integer, at most 11 characters with its sign,
    // which the padding brings to 12.
    script += "function cell" + n + "(row, column) {\n  const key = \"r\" + row + \"c\" + column + \"-" + n +
              "\";\n  let total = 0;\n  for (let i = 0; i < key.length; ++i) total = (total * 31 + key.charCodeAt(i)) | 0;\n"
              "  return { key, total, text: String(total).padStart(12, \"0\") };\n}\n";
    // One function in 16 is run, the others are only defined. Index 16 adds cell16(16, 3), whose
    // key is "r16c3-16".
    if (index % 16 == 0) script += "table.push(cell" + n + "(" + n + ", 3));\n";
  }
  // Comes last, so the flag is set only once the whole bundle has run, and is true only if at
  // least one cell was pushed.
  script += "window.applicationReady = table.length > 0;\n";
  return script;
}

// Reads `table` by its bare name: a top-level const is visible to later classic scripts but is not
// a property of window. The table must not be empty, as the index is taken modulo its length; when
// it is shorter than the cells wanted, entries repeat. Reading offsetHeight forces the layout at
// once, so that its cost falls between `built` and `layout` and not in the frame.
std::string heavy_page() {
  return R"html(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>heavy</title>
<script>window.heavyMarks = { head: performance.now() };</script>
<script src="/heavy.js"></script>
<script>window.heavyMarks.script = performance.now();</script>
<style>body { margin: 0; font: 12px sans-serif; } #cells { display: grid; grid-template-columns: repeat(30, 1fr); }
#cells div { border: 1px solid #ccd; padding: 1px 2px; white-space: nowrap; overflow: hidden; }</style>
</head><body><canvas id="grid" width="1280" height="480"></canvas><div id="cells"></div>
<script>
"use strict";
const marks = window.heavyMarks;
// The grid: 4 000 cells drawn with their texts, as a canvas spreadsheet does.
const canvas = document.getElementById("grid");
const context = canvas.getContext("2d");
context.font = "11px sans-serif";
const rows = 50, columns = 80, width = canvas.width / columns, height = canvas.height / rows;
for (let row = 0; row < rows; ++row) {
  for (let column = 0; column < columns; ++column) {
    const cell = table[(row * columns + column) % table.length];
    context.strokeRect(column * width, row * height, width, height);
    context.fillText(cell.text.slice(-6), column * width + 2, row * height + height - 3);
  }
}
// And 3 000 cells of the page itself.
const holder = document.getElementById("cells");
const fragment = document.createDocumentFragment();
for (let index = 0; index < 3000; ++index) {
  const element = document.createElement("div");
  element.textContent = table[index % table.length].key;
  fragment.appendChild(element);
}
holder.appendChild(fragment);
marks.built = performance.now();
void holder.offsetHeight;
marks.layout = performance.now();
requestAnimationFrame(() => {
  marks.frame = performance.now();
  // After the first frame has gone out: the screen is there to be used.
  setTimeout(() => {
    marks.interactive = performance.now();
    const [timing] = performance.getEntriesByType("navigation");
    const script = performance.getEntriesByType("resource").find((entry) => entry.name.endsWith("/heavy.js"));
    fetch("/report", { method: "POST", body: JSON.stringify({ kind: "interactive", origin: performance.timeOrigin,
      marks, timing: timing.toJSON(), script: script ? script.toJSON() : null }) });
  }, 0);
});
</script></body></html>
)html";
}

// The first answer is checked outside the warm-up count: `path` must be an existing folder for
// ours, while bare returns x with its quotes. Each entry of `times` covers a whole round, so 50 ms
// for a count of 200 means 0.25 ms a call. `sendMs` is taken before the replies are awaited.
std::string calls_page() {
  return page("calls", std::string(helpers) + R"js(
const path = params.get("path");
const call = mode === "ours"
  ? () => window.__BRINDLEX__.core.invoke("dir_exists", { path })
  : () => window.webkit.messageHandlers.bare.postMessage("x");

addEventListener("load", async () => {
  try {
    const first = await call();
    if (first !== (mode === "ours" ? true : "\"x\"")) throw new Error("unexpected answer: " + first);
    for (let i = 0; i < number("warm"); ++i) await call();
    const count = number("count");
    const times = [];
    for (let round = 0; round < number("rounds"); ++round) {
      const start = performance.now();
      for (let i = 0; i < count; ++i) await call();
      times.push(performance.now() - start);
    }
    // The sending half alone: the calls made back to back, each returning
    // as soon as its message is on its way.
    const pending = [];
    const start = performance.now();
    for (let i = 0; i < count; ++i) pending.push(call());
    const sendMs = performance.now() - start;
    await Promise.all(pending);
    await report({ kind: "calls", times, sendMs });
  } catch (error) {
    fail(error);
  }
});
)js");
}

// The length is compared in UTF-16 units, not bytes: "café" counts 4 though its file holds 5
// bytes, and a character outside the basic plane counts 2.
std::string read_page() {
  return page("read", std::string(helpers) + R"js(
const path = params.get("path");
const length = number("length");
const call = mode === "ours"
  ? () => window.__BRINDLEX__.core.invoke("read_text_file", { path })
  : () => window.webkit.messageHandlers.bare.postMessage("read");

addEventListener("load", () => rounds("read", async () => {
  const text = await call();
  if (typeof text !== "string" || text.length !== length) {
    throw new Error("read " + (typeof text === "string" ? text.length : typeof text) + " characters, expected " + length);
  }
}));
)js");
}

// A row takes 69 bytes in UTF-8, so a size of 1000 gives 14 rows (966 bytes) and 34 "x" of
// padding. Size 1 would give just "x", which bare_webview answers as its small call without
// writing. Success is null from ours and the text "null" from bare.
std::string write_page() {
  return page("write", std::string(helpers) + R"js(
const path = params.get("path");
const size = number("size");

// A table with accented French text of exactly `size` UTF-8 bytes, made
// once, before any round.
function table() {
  const row = "| 12345 | Élodie Dupré | crêpe flambée | 12,50 € | réservé |\n";
  const rowBytes = new TextEncoder().encode(row).length;
  const rows = Math.floor(size / rowBytes);
  return row.repeat(rows) + "x".repeat(size - rows * rowBytes);
}

addEventListener("load", () => {
  let text = table();
  const call = mode === "ours"
    ? () => window.__BRINDLEX__.core.invoke("write_text_file", { path, content: text })
    : () => window.webkit.messageHandlers.bare.postMessage(text);
  rounds("write", async () => {
    const answer = await call();
    if (answer !== null && answer !== "null") throw new Error("unexpected answer: " + answer);
  });
});
)js");
}

// Has no bare side, so `mode` is not read. The count must match exactly: one stray .md file in the
// folder fails the run.
std::string list_page() {
  return page("list", std::string(helpers) + R"js(
const path = params.get("path");
const count = number("count");

addEventListener("load", () => rounds("list", async () => {
  const names = await window.__BRINDLEX__.core.invoke("list_dir", { path, ext: ".md" });
  if (!Array.isArray(names) || names.length !== count) throw new Error("listed " + names.length + ", expected " + count);
}));
)js");
}

}  // namespace brindlex::bench::window::pages
