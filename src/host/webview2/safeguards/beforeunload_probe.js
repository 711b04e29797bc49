// Asks the page whether it may close, as a close button would: WebView2
// has no call that runs beforeunload and reports the answer. The page
// objects as a browser would read it: a listener that cancels the event
// or gives it a return value that is not empty, or an onbeforeunload
// handler that returns something. The result is true when it objects.
(() => {
  const event = new Event("beforeunload", { cancelable: true });
  let objected = false;
  Object.defineProperty(event, "returnValue", {
    get: () => (objected ? "1" : ""),
    set: (value) => {
      if (String(value) !== "") objected = true;
    },
  });
  // A plain Event does not take the handler's return value, so the
  // handler is called here, once, and not by the dispatch.
  const handler = window.onbeforeunload;
  if (typeof handler === "function") window.onbeforeunload = null;
  try {
    window.dispatchEvent(event);
    if (typeof handler === "function") {
      const answer = handler.call(window, event);
      if (answer !== undefined && answer !== null) objected = true;
    }
  } finally {
    if (typeof handler === "function") window.onbeforeunload = handler;
  }
  return event.defaultPrevented || objected;
})()
