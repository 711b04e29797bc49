// Runs in an isolated script world of its own, in every document. Tells
// the host, out of the page's reach, what this very document is (its own
// origin and those of the frames above it, as the bridge's relay reads
// them), when the user's click or key comes to it, when its code runs on
// an event that another document's input may cause (a `blur` as the user
// clicks elsewhere, a message sent from a click handler), and when it
// goes. The engine's permission and new-window requests do not say which
// document asks; the host lets them stand only on the input of a document
// that qualifies, with no stranger's code run since (gesture_record.hpp).
// These listeners are the document's first, placed before any script of
// the page, so the page cannot keep events from them.
(() => {
  "use strict";
  const host = window.webkit.messageHandlers.brindlexInput;
  const ancestors = window === window.top ? []
    : location.ancestorOrigins && location.ancestorOrigins.length > 0 ? Array.from(location.ancestorOrigins)
    : ["null"];
  const words = crypto.getRandomValues(new Uint32Array(3));
  const id = Array.from(words, (word) => word.toString(36)).join("-");
  // The engine hands the messages of a popup's documents to the main
  // window's handler: they say they are in one (its top has an opener),
  // and which, by the mark the host tells the popup's top document once
  // committed. This document's frames read it there; one that cannot (its
  // top is of another origin), or whose top never learns it, tells as a
  // document of no known popup. The main window has no mark.
  const inPopup = window.top.opener !== null;
  let mark;
  let waiting = [];
  const post = (kind) => host.postMessage(kind + "\n" + JSON.stringify([id, self.origin, ancestors, inPopup, mark]));
  const tell = (kind) => { if (waiting !== undefined) waiting.push(kind); else post(kind); };
  const marked = (told) => {
    if (waiting === undefined) return;
    mark = told;
    for (const kind of waiting.splice(0)) post(kind);
    waiting = undefined;
  };
  if (window === window.top) {
    const markWaiters = [];
    let windowMark = null;
    let known = !inPopup;
    const learn = (told) => {
      if (known) return;
      known = true;
      windowMark = told;
      for (const then of markWaiters.splice(0)) then(told);
    };
    if (!known) setTimeout(() => learn(null), 2000);
    window.__brindlexInputMark = (told) => learn(String(told));
    window.__brindlexInputTopMark = (then) => { if (known) then(windowMark); else markWaiters.push(then); };
  }
  tell("here");
  let ask;
  try {
    ask = window.top.__brindlexInputTopMark;
  } catch (error) {
    ask = undefined;
  }
  if (typeof ask === "function") ask(marked);
  else marked(null);
  addEventListener("pointerdown", (event) => { if (event.isTrusted) tell("input"); }, true);
  addEventListener("keydown", (event) => { if (event.isTrusted && !event.repeat) tell("input"); }, true);
  for (const name of ["blur", "focus", "focusin", "focusout", "message", "visibilitychange", "pagehide"]) {
    addEventListener(name, () => tell("stir"), true);
  }
  addEventListener("pagehide", () => tell("gone"), true);
})();
