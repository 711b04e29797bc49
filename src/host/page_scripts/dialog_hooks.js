// alert() becomes a native message box that does not hold the page up.
// confirm() stays the engine's own: it must return the user's real
// answer, synchronously, or `if (confirm(...))` would always proceed.
(() => {
  "use strict";
  const invoke = window.__BRINDLEX__.core.invoke;
  window.alert = function alert(message) {
    invoke("host:dialog|message", { message: message === undefined ? "" : String(message) }).catch(() => {});
  };
})();
