// Bridge between the page and the host: one global invoke function whose
// promise resolves with the command's result or rejects with its French
// message. Injected before any page script runs. `octets: false`: this
// bridge does not hand a Uint8Array over as raw bytes (it does not arrive as
// a typed array on the host's side), so file chunks travel as Base64 text.
(() => {
  'use strict';
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.korvel;
  if (!canal || window.__KORVEL_HOST__) return;
  const invoke = (commande, args) => {
    if (typeof commande !== 'string' || commande === '') {
      return Promise.reject(new Error('Commande manquante'));
    }
    return canal.postMessage({ commande, args: args == null ? {} : args }).catch((erreur) => {
      throw erreur instanceof Error ? erreur : new Error(String(erreur));
    });
  };
  Object.defineProperty(window, '__KORVEL_HOST__', {
    value: Object.freeze({ invoke, octets: false }),
    writable: false,
    configurable: false,
  });
})();
