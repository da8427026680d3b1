// Bridge between the page and the host: one global invoke function whose
// promise resolves with the command's result or rejects with its French
// message. Injected before any page script runs. A Uint8Array argument
// reaches the command as its raw bytes (`octets`), without Base64.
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
    value: Object.freeze({ invoke, octets: true }),
    writable: false,
    configurable: false,
  });
})();
