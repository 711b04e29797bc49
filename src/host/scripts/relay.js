// Runs in the isolated script world, out of reach of page script. Carries
// calls from the page's bridge to the native handler together with this
// frame's own origin, and carries the answers back.
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.brindlex;
  // `window` follows the frame to its next document; an answer that comes
  // back after this document has gone belongs to nobody there.
  const ownDocument = document;

  function answer(id, reply) {
    if (window.document !== ownDocument) return;
    window.dispatchEvent(new CustomEvent("brindlex:reply", { detail: { id, reply } }));
  }

  // Called by the host (in this world only) to deliver an event.
  window.__brindlexDeliverEvent = (message) => {
    window.dispatchEvent(new CustomEvent("brindlex:event", { detail: message }));
  };

  window.addEventListener("brindlex:call", (event) => {
    const detail = event.detail;
    if (!detail || typeof detail.id !== "number") return;
    const id = detail.id;
    // The name is passed on as sent; anything JSON cannot write (a BigInt,
    // undefined) goes as null, which the native side refuses.
    const frame = [location.origin, detail.bytes === true, window === window.top];
    let header;
    try {
      header = JSON.stringify([detail.name === undefined ? null : detail.name, ...frame]);
    } catch (error) {
      header = JSON.stringify([null, ...frame]);
    }
    const args = typeof detail.args === "string" ? detail.args : "{}";
    handler.postMessage(header + "\n" + args).then(
      (reply) => answer(id, String(reply)),
      (error) => answer(id, "0" + JSON.stringify(String(error && error.message ? error.message : error))));
  }, true);
})();
