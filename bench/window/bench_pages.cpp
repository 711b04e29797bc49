#include "bench_pages.hpp"

namespace brindlex::bench::window::pages {
namespace {

std::string page(const std::string& title, const std::string& script) {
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
)js";

}  // namespace

std::string start_page() {
  return page("start", R"js(
addEventListener("load", () => { fetch("/report", { method: "POST", body: "{\"kind\":\"load\"}" }); });
)js");
}

std::string calls_page() {
  return page("calls", std::string(helpers) + R"js(
const call = mode === "ours"
  ? () => window.__BRINDLEX__.core.invoke("get_server_url", {})
  : () => window.webkit.messageHandlers.bare.postMessage("x");

addEventListener("load", async () => {
  try {
    const first = await call();
    const expected = mode === "ours" ? typeof first === "string" && first.startsWith(location.origin) : first === "\"x\"";
    if (!expected) throw new Error("unexpected answer: " + first);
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

std::string read_page() {
  return page("read", std::string(helpers) + R"js(
const path = params.get("path");
const length = number("length");
const call = mode === "ours"
  ? () => window.__BRINDLEX__.core.invoke("read_text_file", { path })
  : () => window.webkit.messageHandlers.bare.postMessage("read");

// Registered after the bridge's own listener, so this runs once the bridge
// has parsed the reply and settled the promise, before the page resumes.
let replyEvent = 0;
if (mode === "ours") addEventListener("brindlex:reply", () => { replyEvent = wall(); }, true);

async function once() {
  replyEvent = 0;
  const start = wall();
  const begin = performance.now();
  const text = await call();
  const ms = performance.now() - begin;
  const end = wall();
  if (typeof text !== "string" || text.length !== length) {
    throw new Error("read " + (typeof text === "string" ? text.length : typeof text) + " characters, expected " + length);
  }
  return { round: { ms, start, replyEvent, end }, text };
}

addEventListener("load", async () => {
  try {
    let text = "";
    for (let i = 0; i < number("warm"); ++i) text = (await once()).text;
    const rounds = [];
    for (let i = 0; i < number("rounds"); ++i) {
      text = "";
      const result = await once();
      rounds.push(result.round);
      text = result.text;
    }

    // What the page side of the bridge costs on this text, timed alone:
    // parsing the reply, and the copy a cross-world event detail gets.
    let parseMs = 0, cloneMs = 0;
    if (mode === "ours") {
      const reply = "1" + JSON.stringify(text);
      text = "";
      reply.indexOf("\u0000");  // flattens the concatenation outside the timing
      let begin = performance.now();
      const parsed = JSON.parse(reply.slice(1));
      parseMs = performance.now() - begin;
      if (parsed.length !== length) throw new Error("parse check failed");
      begin = performance.now();
      const copy = structuredClone({ id: 1, reply });
      cloneMs = performance.now() - begin;
      if (copy.reply.length !== reply.length) throw new Error("clone check failed");
    }
    await report({ kind: "read", rounds, parseMs, cloneMs });
  } catch (error) {
    fail(error);
  }
});
)js");
}

}  // namespace brindlex::bench::window::pages
