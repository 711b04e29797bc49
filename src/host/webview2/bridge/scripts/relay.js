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
  if (!webview) return;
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
    post(detail.slice(0, cut) + "\n" + ownOrigin + "\n" + detail.slice(cut + 1));
  }, true);
})();
