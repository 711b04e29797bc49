// Runs in an isolated script world of its own. Tells the host which frame
// the user's latest click or key went to, with the frame's own origin read
// here, out of the page's reach: the engine's permission requests do not
// say which frame asks, and pages ask for the clipboard or notifications
// only while handling such input. Keys are told once per focus.
(() => {
  "use strict";
  const host = window.webkit.messageHandlers.brindlexInput;
  let told = false;
  const tell = (event) => {
    if (!event.isTrusted) return;
    told = true;
    host.postMessage(JSON.stringify([location.origin, window === window.top]));
  };
  addEventListener("focus", () => { told = false; }, true);
  addEventListener("pointerdown", tell, true);
  addEventListener("keydown", (event) => { if (!told) tell(event); }, true);
})();
