// Lets the page take its leave before the window closes: WebView2 closes
// a page without the pagehide and unload events a browser gives a page it
// leaves, and a page may save from them. Those handlers run here; what
// they send reaches the program before the window goes.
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
  return true;
})()
