// Placed into every frame before the page's own scripts. Hands each call to
// the relay in the isolated world, which alone can reach the native side
// and which adds the frame's real origin. Built-ins are captured now so
// that a page replacing them later cannot break its own bridge.
(() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__BRINDLEX__")) return;

  const CallEvent = CustomEvent;
  const dispatch = EventTarget.prototype.dispatchEvent.bind(window);
  const listen = EventTarget.prototype.addEventListener.bind(window);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isView = ArrayBuffer.isView;
  const NativePromise = Promise;
  const pending = new Map();
  const mapGet = Map.prototype.get, mapSet = Map.prototype.set, mapDelete = Map.prototype.delete;
  let nextId = 1;

  listen("brindlex:reply", (event) => {
    const detail = event.detail;
    if (!detail || typeof detail.id !== "number" || typeof detail.reply !== "string") return;
    const call = mapGet.call(pending, detail.id);
    if (!call) return;
    mapDelete.call(pending, detail.id);
    // "1" + JSON result, or "0" + JSON failure text.
    let value;
    try {
      value = parse(detail.reply.slice(1));
    } catch (error) {
      call.reject(String(error));
      return;
    }
    if (detail.reply[0] === "1") call.resolve(value); else call.reject(value);
  }, true);

  function invoke(name, args) {
    return new NativePromise((resolve, reject) => {
      const id = nextId++;
      const bytes = args instanceof ArrayBuffer || isView(args);
      let argsJson = "{}";
      if (!bytes && args !== undefined && args !== null) {
        try {
          argsJson = stringify(args);
        } catch (error) {
          reject("Arguments illisibles : " + String(error));
          return;
        }
        if (argsJson === undefined) argsJson = "{}";
      }
      mapSet.call(pending, id, { resolve, reject });
      // The name goes as it is: the native side refuses anything but a string.
      dispatch(new CallEvent("brindlex:call", { detail: { id, name, args: argsJson, bytes } }));
    });
  }

  // Host → page events, delivered by the relay.
  const eventListeners = new Map();  // id → { event, handler }
  listen("brindlex:event", (event) => {
    const detail = event.detail;
    if (!detail || typeof detail.event !== "string") return;
    for (const listener of [...eventListeners.values()]) {
      if (listener.event === detail.event) {
        try { listener.handler({ event: detail.event, payload: detail.payload }); } catch (error) { setTimeout(() => { throw error; }); }
      }
    }
  }, true);

  const events = Object.freeze({
    async listen(event, handler) {
      const id = await invoke("host:event|listen", { event });
      eventListeners.set(id, { event, handler });
      return () => events.unlisten(event, id);
    },
    async unlisten(event, id) {
      eventListeners.delete(id);
      return invoke("host:event|unlisten", { event, id });
    },
    emit: (event, payload) => invoke("host:event|emit", { event, payload }),
    emit_to: (target, event, payload) => invoke("host:event|emit_to", { target, event, payload }),
  });

  // One member per host facility: `__BRINDLEX__.window.is_maximized()`
  // calls "host:window|is_maximized", subject to the host's policy.
  const facility = (name) => new Proxy(Object.freeze({}), {
    // "then" stays undefined so that awaiting a facility is harmless.
    get: (_, operation) => typeof operation === "string" && operation !== "then"
      ? (args) => invoke("host:" + name + "|" + operation, args === undefined ? {} : args)
      : undefined,
  });

  const bridge = { core: Object.freeze({ invoke }), event: events };
  for (const name of ["app", "image", "menu", "tray", "path", "resources", "webview", "window", "dialog", "opener"]) {
    bridge[name] = facility(name);
  }
  Object.freeze(bridge);
  Object.defineProperty(window, "__BRINDLEX__", { value: bridge, enumerable: false, configurable: false, writable: false });
})();
