// Runs in the isolated script world, out of reach of page script. Carries
// calls from the page's bridge to the native handler behind a first line
// of its own, this frame's origin, and carries the answers back. It never
// reads what the page wrote: that goes on as it came.
//
// Both events carry plain strings, "<call id>\n<rest>": a string crosses
// between script worlds as it is, where an object would be copied.
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.brindlex;
  // `window` follows the frame to its next document; an answer that comes
  // back after this document has gone belongs to nobody there.
  const ownDocument = document;

  function answer(id, reply) {
    if (window.document !== ownDocument) return;
    window.dispatchEvent(new CustomEvent("brindlex:reply", { detail: id + "\n" + reply }));
  }

  // Called by the host (in this world only) to deliver an event.
  window.__brindlexDeliverEvent = (message) => {
    window.dispatchEvent(new CustomEvent("brindlex:event", { detail: message }));
  };

  window.addEventListener("brindlex:call", (event) => {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const cut = detail.indexOf("\n");
    if (cut < 0) return;
    const id = detail.slice(0, cut);
    const frame = JSON.stringify([location.origin, window === window.top]);
    handler.postMessage(frame + "\n" + detail.slice(cut + 1)).then(
      (reply) => answer(id, String(reply)),
      (error) => answer(id, "0" + JSON.stringify(String(error && error.message ? error.message : error))));
  }, true);
})();
