// The WebView2 end of the page's bridge, placed in every document before
// its own scripts. WebView2 has no script world apart from the page's, so
// nothing here is out of the page's reach, and nothing here is trusted:
// the host writes who is calling from the frame the engine says the
// message came from. The one thing said here, the document's own origin
// as its script reads it ("null" when sandboxed), can only lower that.
//
// Calls go out as "<call id>\n<own origin>\n<rest>"; answers come back as
// "<call id>\n<reply>", host events as "e\n<event JSON>".
(() => {
  "use strict";
  const webview = window.chrome && window.chrome.webview;
  // A frame the engine gives no message channel (it does so for some
  // frames of other origins): every call is refused at once, rather than
  // left waiting for an answer that cannot come.
  if (!webview) {
    const refusal = "0" + JSON.stringify("Pont indisponible : ce cadre ne peut pas joindre le programme");
    window.addEventListener("brindlex:call", (event) => {
      const detail = event.detail;
      if (typeof detail !== "string") return;
      const cut = detail.indexOf("\n");
      if (cut < 0) return;
      // Taken: the bridge waits for this call's answer.
      event.preventDefault();
      window.dispatchEvent(new CustomEvent("brindlex:reply", { detail: detail.slice(0, cut) + "\n" + refusal }));
    }, true);
    return;
  }
  const post = webview.postMessage.bind(webview);
  const ownOrigin = String(self.origin);
  // `window` follows the frame to its next document; an answer that comes
  // back after this document has gone belongs to nobody there.
  const ownDocument = document;

  webview.addEventListener("message", (event) => {
    const data = event.data;
    if (typeof data !== "string" || window.document !== ownDocument) return;
    const cut = data.indexOf("\n");
    if (cut < 0) return;
    const head = data.slice(0, cut);
    if (head === "e") {
      let detail;
      try {
        detail = JSON.parse(data.slice(cut + 1));
      } catch {
        return;
      }
      window.dispatchEvent(new CustomEvent("brindlex:event", { detail }));
      return;
    }
    window.dispatchEvent(new CustomEvent("brindlex:reply", { detail: data }));
  });

  window.addEventListener("brindlex:call", (event) => {
    const detail = event.detail;
    // A document that has been left calls no more.
    if (typeof detail !== "string" || window.document !== ownDocument) return;
    const cut = detail.indexOf("\n");
    if (cut < 0) return;
    event.preventDefault();
    post(detail.slice(0, cut) + "\n" + ownOrigin + "\n" + detail.slice(cut + 1));
  }, true);
})();
