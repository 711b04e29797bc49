// Placed into every frame before the page's own scripts. Hands each call to
// the relay in the isolated world, which alone can reach the native side
// and which adds the frame's real origin. Built-ins are captured now so
// that a page replacing them later cannot break its own bridge.
//
// Large results come by transfer: the host pushes them into the relay's
// world, which hands them over as one string (top document), or the reply
// names an address from which the result is fetched, once (frames). A
// large file content to write goes the other way: the call is sent
// without it, and the reply names the address to post it to, in pieces.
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
  const fetchNative = window.fetch.bind(window);
  const responseOk = Object.getOwnPropertyDescriptor(Response.prototype, "ok").get;
  const responseText = Response.prototype.text;
  const responseJson = Response.prototype.json;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;
  const isWellFormed = String.prototype.isWellFormed;
  const charCodeAt = String.prototype.charCodeAt;
  const promiseAll = Promise.all.bind(Promise);
  const later = window.setTimeout.bind(window);
  const ceil = Math.ceil;
  const pending = new Map();
  const mapGet = Map.prototype.get, mapSet = Map.prototype.set, mapDelete = Map.prototype.delete;
  let nextId = 1;

  // Arguments that may come apart, by command, and from which length on;
  // they are posted in pieces of so many UTF-16 units.
  const uploadable = { __proto__: null, write_text_file: "content" };
  const uploadThreshold = 128 * 1024;
  const pieceUnits = 512 * 1024;

  async function transfer(address, init, read) {
    let response;
    try {
      response = await fetchNative(address, { ...init, cache: "no-store", credentials: "omit" });
    } catch (error) {
      throw "Transfert impossible : " + String(error);
    }
    if (!responseOk.call(response)) throw await responseText.call(response);
    return read.call(response);
  }

  async function post(address, body) {
    let response;
    try {
      response = await fetchNative(address, { method: "POST", body, cache: "no-store", credentials: "omit" });
    } catch (error) {
      throw "Transfert impossible : " + String(error);
    }
    const text = await responseText.call(response);
    if (!responseOk.call(response)) throw text;
    return text;
  }

  // Posts `text` in pieces, all at once; the piece that completes it is
  // answered with the call's answer, the others with nothing.
  async function upload(address, text) {
    const posts = [];
    const count = ceil(text.length / pieceUnits) || 1;
    let start = 0;
    for (let index = 0; index < count; ++index) {
      let end = index === count - 1 ? text.length : start + pieceUnits;
      // A surrogate pair stays whole.
      const unit = charCodeAt.call(text, end - 1);
      if (end < text.length && unit >= 0xD800 && unit <= 0xDBFF) ++end;
      posts[index] = post(address + "?piece=" + index + "&of=" + count + "&units=" + text.length,
                          slice.call(text, start, end));
      start = end;
    }
    const answers = await promiseAll(posts);
    for (let index = 0; index < answers.length; ++index) if (answers[index] !== "") return answers[index];
    throw "Réponse illisible";
  }

  // A reply: "1" + JSON result, "0" + JSON failure text, "t" / "j" + the
  // address of a text / JSON result to fetch, "u" + where to post the
  // upload, "w": send the call again with every argument in it (the
  // window takes no upload), "<t" / "<j": the text / JSON text comes next,
  // as brindlex:text.
  function settle(call, reply) {
    const tag = reply[0];
    const rest = slice.call(reply, 1);
    if (tag === "1" || tag === "0") {
      let value;
      try {
        value = parse(rest);
      } catch (error) {
        call.reject(String(error));
        return;
      }
      if (tag === "1") call.resolve(value); else call.reject(value);
    } else if (tag === "<") {
      awaitingText = { call, json: rest === "j" };
    } else if (tag === "t" || tag === "j") {
      transfer(rest, { method: "GET" }, tag === "t" ? responseText : responseJson).then(call.resolve, call.reject);
    } else if (tag === "w" && call.again !== undefined) {
      const again = call.again;
      call.again = undefined;
      call.upload = undefined;
      again().then(call.resolve, call.reject);
    } else if (tag === "u") {
      const body = call.upload;
      call.upload = undefined;
      upload(rest, body).then((answer) => settle(call, answer), call.reject);
    } else {
      call.reject("Réponse illisible");
    }
  }

  // The call whose text the next brindlex:text event carries.
  let awaitingText;
  function onText(event) {
    const waiting = awaitingText;
    awaitingText = undefined;
    if (waiting === undefined || typeof event.detail !== "string") return;
    if (!waiting.json) {
      waiting.call.resolve(event.detail);
      return;
    }
    try {
      waiting.call.resolve(parse(event.detail));
    } catch (error) {
      waiting.call.reject(String(error));
    }
  }

  function onReply(event) {
    const detail = event.detail;
    if (typeof detail !== "string") return;
    const cut = indexOf.call(detail, "\n");
    const id = Number(slice.call(detail, 0, cut));
    const call = mapGet.call(pending, id);
    if (cut < 0 || !call) return;
    mapDelete.call(pending, id);
    settle(call, slice.call(detail, cut + 1));
  }

  // document.open() takes every listener off the window, the bridge's
  // too, though its calls still go: they are put back before each call
  // (adding the same listener again changes nothing).
  const answerListeners = [["brindlex:text", onText], ["brindlex:reply", onReply]];
  function listenForAnswers() {
    for (const [type, handler] of answerListeners) listen(type, handler, true);
  }

  // Once the document is being left, an upload could not finish: the
  // answer naming its address would come to a document that has gone.
  // What it sends from then on goes whole, by the message path. These
  // listeners too are put back after document.open().
  let leaving = false;
  const goes = () => { leaving = true; };
  const stays = () => { leaving = false; };
  // Back from the page cache, or a departure that was called off.
  answerListeners.push(["beforeunload", goes], ["pagehide", goes], ["pageshow", stays], ["pointerdown", stays],
                       ["keydown", stays]);
  listenForAnswers();

  // The argument of `args` that goes apart, as { key, value }, or undefined.
  function argumentApart(name, args) {
    const key = typeof name === "string" ? uploadable[name] : undefined;
    if (key === undefined || typeof args !== "object" || typeof args.toJSON === "function") return undefined;
    const value = args[key];
    // Text that is not well-formed would be mended on the way; it goes
    // through the message path, which refuses it.
    if (typeof value !== "string" || value.length <= uploadThreshold || leaving) return undefined;
    return isWellFormed !== undefined && isWellFormed.call(value) ? { key, value } : undefined;
  }

  function invoke(name, args) {
    return send(name, args, false);
  }

  // `whole`: no argument goes apart, as a window without transfers asks.
  function send(name, args, whole) {
    return new NativePromise((resolve, reject) => {
      const id = nextId++;
      const bytes = args instanceof ArrayBuffer || isView(args);
      let argsJson = "{}";
      let apart;
      if (!bytes && args !== undefined && args !== null) {
        try {
          apart = whole ? undefined : argumentApart(name, args);
          argsJson = apart === undefined ? stringify(args) : stringify(args, function (member, value) {
            return this === args && member === apart.key ? undefined : value;
          });
        } catch (error) {
          reject("Arguments illisibles : " + String(error));
          return;
        }
        if (argsJson === undefined) argsJson = "{}";
      }
      // The name goes as it is: the native side refuses anything but a
      // string. What JSON cannot write (a BigInt) goes as null.
      const key = apart === undefined ? null : apart.key;
      let callLine;
      try {
        callLine = stringify([name, bytes, key]);
      } catch (error) {
        callLine = stringify([null, bytes, key]);
      }
      mapSet.call(pending, id, {
        resolve, reject, upload: apart === undefined ? undefined : apart.value,
        again: apart === undefined ? undefined : () => send(name, args, true),
      });
      offer(id, id + "\n" + callLine + "\n" + argsJson, 0);
    });
  }

  // The relay takes every call it hears, and says so by preventing the
  // event's default. None hears one between document.open() and the
  // engine's placing the relay again, which it does once the page writes
  // into the document: the call is offered again now and then, and fails
  // after a while rather than wait for ever.
  const offerEvery = 50;
  const offerFor = 5000;
  const unheardText = "Appel sans réponse : la page a été rouverte (document.open()) sans que rien n'y soit écrit";
  function offer(id, detail, waited) {
    listenForAnswers();
    if (!dispatch(new CallEvent("brindlex:call", { detail, cancelable: true }))) return;
    const call = mapGet.call(pending, id);
    if (call === undefined) return;
    if (waited >= offerFor) {
      mapDelete.call(pending, id);
      call.reject(unheardText);
      return;
    }
    later(() => offer(id, detail, waited + offerEvery), offerEvery);
  }

  // Host → page events, delivered by the relay.
  const eventListeners = new Map();  // id → { event, handler }
  answerListeners.push(["brindlex:event", (event) => {
    const detail = event.detail;
    if (!detail || typeof detail.event !== "string") return;
    for (const listener of [...eventListeners.values()]) {
      if (listener.event === detail.event) {
        try { listener.handler({ event: detail.event, payload: detail.payload }); } catch (error) { setTimeout(() => { throw error; }); }
      }
    }
  }]);
  listenForAnswers();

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
