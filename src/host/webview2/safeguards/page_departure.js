// Lets the page take its leave before the window closes: WebView2 closes
// a page without the pagehide and unload events a browser gives a page it
// leaves, and a page may save from them. Those handlers run here; what
// they send reaches the program before the window goes: the engine
// delivers a document's messages in the order it posted them, but not in
// order with this script's own completion, so the script ends with a
// message of its own, which the window waits for.
(() => {
  const pageTransition = (type) =>
    typeof PageTransitionEvent === "function" ? new PageTransitionEvent(type, { persisted: false }) : new Event(type);
  for (const event of [pageTransition("pagehide"), new Event("unload")]) {
    try {
      window.dispatchEvent(event);
    } catch {
      // A handler that throws does not keep the others from running.
    }
  }
  const webview = window.chrome && window.chrome.webview;
  if (webview) webview.postMessage("brindlex:departed");
  return true;
})()
