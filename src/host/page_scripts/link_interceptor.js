// Hands qualifying link clicks to the desktop instead of the web view:
// a new-window target or Ctrl/Shift held, on an http, https, mailto or
// tel address. Whether the address opens is the host's decision.
(() => {
  "use strict";
  const invoke = window.__BRINDLEX__.core.invoke;
  const schemes = ["http:", "https:", "mailto:", "tel:"];

  const addressOf = (anchor) => {
    const href = anchor.href;
    if (typeof href === "string") return href;
    return href && typeof href.baseVal === "string" ? new URL(href.baseVal, document.baseURI).href : "";
  };

  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A");
    if (!anchor) return;
    const address = addressOf(anchor);
    if (!address) return;
    if (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(address);
    } catch {
      return;
    }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    invoke("host:opener|open_url", { url: address }).catch(() => {});
  });
})();
