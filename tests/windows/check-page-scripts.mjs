// The Windows window's own page scripts, run in Node against a stand-in
// of the engine's chrome.webview: what the relay posts and passes on, and
// what the close probe answers.
//   node check-page-scripts.mjs RELAY_JS PROBE_JS DEPARTURE_JS
import { readFileSync } from "node:fs";
import vm from "node:vm";
import assert from "node:assert/strict";

const [relayPath, probePath, departurePath] = process.argv.slice(2);
const relay = readFileSync(relayPath, "utf8");
const probe = readFileSync(probePath, "utf8");
const departure = readFileSync(departurePath, "utf8");

class StandInEvent extends Event {
  constructor(type, init = {}) {
    super(type, init);
    this.detail = init.detail;
  }
}

// A document's window, with the engine's message channel.
function page(origin) {
  const window = new EventTarget();
  const webview = new EventTarget();
  webview.posted = [];
  webview.postMessage = (text) => webview.posted.push(text);
  window.chrome = { webview };
  window.document = {};
  const context = vm.createContext({ window, self: { origin }, document: window.document, CustomEvent: StandInEvent,
                                     Event, JSON, String });
  vm.runInContext(relay, context);
  const heard = [];
  for (const type of ["brindlex:reply", "brindlex:event"]) {
    window.addEventListener(type, (event) => heard.push([type, event.detail]));
  }
  const fromEngine = (data) => {
    const event = new Event("message");
    event.data = data;
    webview.dispatchEvent(event);
  };
  const call = (detail) => window.dispatchEvent(new StandInEvent("brindlex:call", { detail }));
  return { window, webview, heard, fromEngine, call, context };
}

let failures = 0;
function check(name, body) {
  try {
    body();
    console.log(`${name} : OK`);
  } catch (error) {
    failures++;
    console.log(`${name} : ÉCHEC\n${error.message}`);
  }
}

check("l'appel part avec l'origine du document", () => {
  const p = page("https://tableur.example");
  p.call('7\n["read_text_file",false,null]\n{"path":"a"}');
  assert.deepEqual(p.webview.posted, ['7\nhttps://tableur.example\n["read_text_file",false,null]\n{"path":"a"}']);
});

// The bridge offers a call again until a relay takes it: one that is
// there says so by preventing the event's default, both where it posts
// and where it refuses.
check("le relais dit qu'il a pris l'appel", () => {
  const p = page("https://tableur.example");
  assert.equal(p.window.dispatchEvent(new StandInEvent("brindlex:call", { detail: '2\n["x",false,null]\n{}', cancelable: true })), false);
  const window = new EventTarget();
  window.document = {};
  vm.runInContext(relay, vm.createContext({ window, self: { origin: "https://autre.example" }, document: window.document,
                                           CustomEvent: StandInEvent, Event, JSON, String }));
  assert.equal(window.dispatchEvent(new StandInEvent("brindlex:call", { detail: '3\n["x",false,null]\n{}', cancelable: true })), false);
});

check("un document bac à sable s'annonce opaque", () => {
  const p = page("null");
  p.call('1\n["x",false,null]\n{}');
  assert.equal(p.webview.posted[0].split("\n")[1], "null");
});

check("la réponse et les événements reviennent à la page", () => {
  const p = page("https://tableur.example");
  p.fromEngine('7\n1"contenu"');
  p.fromEngine('e\n{"event":"brindlex://drag-drop","payload":{"paths":[]}}');
  p.fromEngine("e\npas du JSON");
  p.fromEngine({ pas: "une chaîne" });
  assert.deepEqual(p.heard, [
    ["brindlex:reply", '7\n1"contenu"'],
    ["brindlex:event", { event: "brindlex://drag-drop", payload: { paths: [] } }],
  ]);
});

check("un document quitté n'appelle ni n'entend plus rien", () => {
  const p = page("https://tableur.example");
  p.window.document = {};
  p.call('2\n["x",false,null]\n{}');
  p.fromEngine('2\n1"tard"');
  assert.deepEqual(p.webview.posted, []);
  assert.deepEqual(p.heard, []);
});

check("sans canal du moteur, un appel est refusé aussitôt, en français", () => {
  // A frame the engine does not report, or a pop-up of its own, has no
  // chrome.webview (WebView2Feedback #139, #2967): the bridge's call must
  // not wait forever there.
  const window = new EventTarget();
  window.document = {};
  const context = vm.createContext({ window, self: { origin: "https://autre.example" }, document: window.document,
                                     CustomEvent: StandInEvent, Event, JSON, String });
  vm.runInContext(relay, context);
  const heard = [];
  window.addEventListener("brindlex:reply", (event) => heard.push(event.detail));
  window.dispatchEvent(new StandInEvent("brindlex:call", { detail: '4\n["read_text_file",false,null]\n{}' }));
  assert.equal(heard.length, 1);
  assert.ok(heard[0].startsWith("4\n0"));
  assert.match(JSON.parse(heard[0].slice(3)), /^Pont indisponible/);
});

function probeWith(listener, onbeforeunload) {
  const window = new EventTarget();
  if (listener) window.addEventListener("beforeunload", listener);
  window.onbeforeunload = onbeforeunload ?? null;
  const answer = vm.runInContext(probe, vm.createContext({ window, Event, Object, String }));
  assert.equal(window.onbeforeunload, onbeforeunload ?? null, "the page's handler is put back");
  return answer;
}

check("la question de fermeture", () => {
  assert.equal(probeWith(undefined), false);
  assert.equal(probeWith(() => {}), false);
  assert.equal(probeWith((event) => event.preventDefault()), true);
  assert.equal(probeWith((event) => { event.returnValue = "Modifications non enregistrées"; }), true);
  assert.equal(probeWith((event) => { event.returnValue = ""; }), false);
  assert.equal(probeWith(undefined, () => "Modifications non enregistrées"), true);
  assert.equal(probeWith(undefined, () => undefined), false);
});

check("la page prend congé avant la fermeture", () => {
  const window = new EventTarget();
  const heard = [];
  window.addEventListener("pagehide", (event) => {
    heard.push(event.type);
    throw new Error("un gestionnaire qui échoue");
  });
  window.addEventListener("pagehide", (event) => heard.push(event.type + " 2"));
  window.addEventListener("unload", (event) => {
    heard.push(event.type);
    window.chrome.webview.postMessage("save");
  });
  const posted = [];
  window.chrome = { webview: { postMessage: (text) => posted.push(text) } };
  const answer = vm.runInContext(departure, vm.createContext({ window, Event }));
  assert.equal(answer, true);
  assert.deepEqual(heard, ["pagehide", "pagehide 2", "unload"]);
  // Its own message comes after whatever the handlers sent: the window
  // waits for it, since the script's completion is not ordered with them.
  assert.deepEqual(posted, ["save", "brindlex:departed"]);
});

process.exit(failures === 0 ? 0 : 1);
