// Runs in an isolated script world of its own. The web view counts every
// arrow key a page leaves as handled (it scrolls), so the window never
// learns whether the page took Alt+Left or Alt+Right; this script looks
// once the page's own listeners have run, and asks for the history step
// only when none of them cancelled the key.
(() => {
  "use strict";
  const keys = window.webkit.messageHandlers.brindlexHistory;
  addEventListener("keydown", (event) => {
    if (!event.isTrusted || !event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    setTimeout(() => {
      if (!event.defaultPrevented) keys.postMessage(event.key === "ArrowLeft" ? "back" : "forward");
    });
  });
})();
