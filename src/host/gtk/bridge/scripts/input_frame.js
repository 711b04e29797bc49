// Runs in an isolated script world of its own. Tells the host which frame
// the user's latest click or key went to, with the document's own origin
// and those of the frames above it read here, out of the page's reach:
// the engine's permission requests do not say which frame asks, and pages
// ask for the clipboard or notifications only while handling such input.
// Keys are told once per focus.
(() => {
  "use strict";
  const host = window.webkit.messageHandlers.brindlexInput;
  // The document's own origin and those of the frames above it, as the
  // bridge's relay reads them.
  const ancestors = window === window.top ? []
    : location.ancestorOrigins && location.ancestorOrigins.length > 0 ? Array.from(location.ancestorOrigins)
    : ["null"];
  const frame = JSON.stringify([self.origin, ancestors]);
  // The top document says what it is as it starts, for requests made
  // before any input.
  if (window === window.top) host.postMessage("top\n" + frame);
  let told = false;
  const tell = (event) => {
    if (!event.isTrusted) return;
    told = true;
    host.postMessage("input\n" + frame);
  };
  addEventListener("focus", () => { told = false; }, true);
  addEventListener("pointerdown", tell, true);
  addEventListener("keydown", (event) => { if (!told) tell(event); }, true);
})();
