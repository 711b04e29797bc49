// Runs in the isolated script world, out of reach of page script. Carries
// calls from the page's bridge to the native handler behind a first line
// of its own, who is calling, and carries the answers back. It never
// reads what the page wrote: that goes on as it came.
//
// Both events carry plain strings, "<call id>\n<rest>": a string crosses
// between script worlds as it is, where an object would be copied.
(() => {
  "use strict";
  const handler = window.webkit.messageHandlers.brindlex;
  // `window` follows the frame to its next document; an answer that comes
  // back after this document has gone belongs to nobody there.
  const ownDocument = document;

  function answer(id, reply) {
    if (window.document !== ownDocument) return;
    window.dispatchEvent(new CustomEvent("brindlex:reply", { detail: id + "\n" + reply }));
  }

  // Large results for this document, pushed here by the host in pieces:
  // by transfer address, { parts, got, count, id, kind }. The reply
  // naming the address and the pieces may come in either order.
  const pushed = new Map();

  function pushedEntry(address) {
    let entry = pushed.get(address);
    if (entry === undefined) {
      entry = { parts: [], got: 0, count: -1, id: undefined, kind: undefined, failed: undefined };
      pushed.set(address, entry);
    }
    return entry;
  }

  // The whole text goes to the page as one plain string, announced by a
  // reply "<t" (text) or "<j" (JSON text) just before it.
  function deliverPushed(address, entry) {
    if (entry.id === undefined) return;
    if (entry.failed !== undefined) {
      pushed.delete(address);
      answer(entry.id, entry.failed);
      return;
    }
    if (entry.got !== entry.count) return;
    pushed.delete(address);
    const text = entry.count === 1 ? entry.parts[0] : entry.parts.join("");
    answer(entry.id, "<" + entry.kind);
    if (window.document !== ownDocument) return;
    window.dispatchEvent(new CustomEvent("brindlex:text", { detail: text }));
  }

  // Which of the window's documents this one is, as the host counts them
  // (main window only); what is pushed for another is dropped unkept.
  let generation;
  window.__brindlexDocumentGeneration = (told) => {
    if (window.document === ownDocument && generation === undefined) generation = told;
  };
  const forOther = (pushedFor) => generation !== undefined && pushedFor !== undefined && pushedFor !== generation;

  // Called by the host (in this world only) with each piece.
  window.__brindlexPiece = (address, index, count, text, pushedFor) => {
    if (forOther(pushedFor)) return;
    const entry = pushedEntry(address);
    if (entry.parts[index] !== undefined) return;
    entry.parts[index] = text;
    entry.count = count;
    ++entry.got;
    deliverPushed(address, entry);
  };

  // Called by the host (in this world only) when a result announced for
  // this document cannot come after all: its call fails with `reply`.
  window.__brindlexPushFailed = (address, reply, pushedFor) => {
    if (forOther(pushedFor)) return;
    const entry = pushedEntry(address);
    entry.failed = String(reply);
    deliverPushed(address, entry);
  };

  // Called by the host (in this world only) to deliver an event.
  window.__brindlexDeliverEvent = (message) => {
    window.dispatchEvent(new CustomEvent("brindlex:event", { detail: message }));
  };

  function received(id, reply) {
    if (reply[0] === "T" || reply[0] === "J") {
      const address = reply.slice(1);
      const entry = pushedEntry(address);
      entry.id = id;
      entry.kind = reply[0] === "T" ? "t" : "j";
      deliverPushed(address, entry);
      return;
    }
    answer(id, reply);
  }

  // Who calls is this document, judged by what the engine says it is: its
  // own origin ("null" when the document is sandboxed, whatever its
  // address) and the origins of every frame above it, nearest first. None
  // of them changes for the life of a document. A frame whose engine would
  // not say what is above it claims an opaque one, never to be the top.
  const ancestors = window === window.top ? []
    : location.ancestorOrigins && location.ancestorOrigins.length > 0 ? Array.from(location.ancestorOrigins)
    : ["null"];
  let frame = JSON.stringify([self.origin, ancestors]) + "\n";

  function send(id, rest) {
    if (window !== window.top) return withTopMark((mark) => post(id, mark === undefined ? frame
      : JSON.stringify([self.origin, ancestors, mark]) + "\n", rest));
    post(id, frame, rest);
  }

  function post(id, header, rest) {
    handler.postMessage(header + rest).then(
      (reply) => received(id, String(reply)),
      (error) => answer(id, "0" + JSON.stringify(String(error && error.message ? error.message : error))));
  }

  // The engine hands every window's messages to the main window's handler.
  // A popup's top document is told its window's mark by the host once
  // committed, and its calls, and its frames', carry it; those made before
  // wait for it, a moment at most, then go as calls of no known window.
  // The main window has no mark.
  const noKnownWindow = "?";
  let windowMark;
  let waiting = window === window.top && window.opener !== null ? [] : undefined;
  const markWaiters = [];
  // A mark that comes late still serves the calls made after it.
  function marked(mark) {
    windowMark = mark;
    frame = JSON.stringify([self.origin, ancestors, mark]) + "\n";
    if (waiting === undefined) return;
    const calls = waiting;
    waiting = undefined;
    for (const [id, rest] of calls) send(id, rest);
    for (const then of markWaiters.splice(0)) then(mark);
  }
  if (waiting !== undefined) setTimeout(() => { if (waiting !== undefined) marked(noKnownWindow); }, 2000);
  window.__brindlexWindowMark = (mark) => {
    if (window.document !== ownDocument) return;
    marked(String(mark));
  };
  // For this window's frames, which read it here: a frame whose top is
  // of another origin cannot, and calls as no known window (it may call
  // nothing anyway: every frame above a caller is of its own kind).
  if (window === window.top) {
    window.__brindlexTopMark = (then) => {
      if (waiting === undefined) then(windowMark);
      else markWaiters.push(then);
    };
  }
  function withTopMark(then) {
    let ask;
    try {
      ask = window.top.__brindlexTopMark;
    } catch (error) {
      ask = undefined;
    }
    if (typeof ask === "function") ask(then);
    else then(noKnownWindow);
  }

  // Refused before it leaves this process, as the host would refuse it:
  // a document that cannot qualify (its own origin or one above it is
  // neither of the two the host trusts), and a message larger than its
  // call may carry. The host judges the rest, the committed top included.
  const settings = brindlexRelaySettings;
  const mayQualify = [self.origin, ...ancestors].every((origin) => settings.origins.includes(origin));
  // Refusals answered at once up to so many a second; past that, a second
  // later: a document that only ever calls in vain gains nothing by it.
  const refusalsPerSecond = 100;
  let refusalSecond = 0, refusalsThisSecond = 0;

  // The call's name, as the host echoes it in failure texts: at most 128
  // bytes, cut on a character boundary.
  function echoedName(name) {
    const bytes = new TextEncoder().encode(name);
    if (bytes.length <= 128) return name;
    let cut = 128;
    while (cut > 0 && (bytes[cut] & 0xC0) === 0x80) --cut;
    return new TextDecoder().decode(bytes.subarray(0, cut)) + "\u2026";
  }

  function refuse(id, text) {
    const now = Math.floor(Date.now() / 1000);
    if (now !== refusalSecond) {
      refusalSecond = now;
      refusalsThisSecond = 0;
    }
    const reply = "0" + JSON.stringify(text);
    if (++refusalsThisSecond <= refusalsPerSecond) answer(id, reply);
    else setTimeout(() => answer(id, reply), 1000);
  }

  function refusedHere(id, detail, start) {
    const limits = settings.limits;
    const size = detail.length - start - settings.headers;
    if (mayQualify && size <= Math.min(settings.otherwise, settings.host_operations)) return false;
    // Only the name is read, from a header line of honest length.
    const end = detail.indexOf("\n", start);
    let line;
    try {
      if (end >= 0 && end - start <= 4096) line = JSON.parse(detail.slice(start, end));
    } catch {
      line = undefined;
    }
    // [name, bytes payload, upload key], as the host reads it.
    const name = Array.isArray(line) && line.length === 3 && typeof line[1] === "boolean" &&
        (line[2] === null || typeof line[2] === "string") ? line[0] : undefined;
    if (typeof name !== "string") {
      refuse(id, "Appel mal formé");
      return true;
    }
    if (!mayQualify) {
      refuse(id, "Command " + echoedName(name) + " not allowed by ACL");
      return true;
    }
    const limit = Object.prototype.hasOwnProperty.call(limits, name) ? limits[name]
      : name.startsWith("host:") ? settings.host_operations : settings.otherwise;
    if (size <= limit) return false;
    refuse(id, "invalid args for command `" + echoedName(name) + "`: the arguments are larger than the limit of " +
               limit + " bytes");
    return true;
  }

  window.addEventListener("brindlex:call", (event) => {
    const detail = event.detail;
    // A document that has been left calls no more.
    if (typeof detail !== "string" || window.document !== ownDocument) return;
    const cut = detail.indexOf("\n");
    if (cut < 0) return;
    // Taken: the bridge waits for this call's answer.
    event.preventDefault();
    const id = detail.slice(0, cut);
    if (refusedHere(id, detail, cut + 1)) return;
    if (waiting !== undefined) waiting.push([id, detail.slice(cut + 1)]);
    else send(id, detail.slice(cut + 1));
  }, true);
})();
