// Bridge between the page and the Windows host: one global invoke function
// whose promise resolves with the command's result or rejects with its
// French message. Each call carries an id; the host answers on the web
// view's message channel with the same id. Injected before any page script.
(() => {
  'use strict';
  const canal = window.chrome && window.chrome.webview;
  if (!canal || window.__KORVEL_HOST__) return;
  const enAttente = new Map();
  let suivant = 1;
  canal.addEventListener('message', (evenement) => {
    const r = evenement.data;
    if (!r || typeof r !== 'object' || !enAttente.has(r.id)) return;
    const { resoudre, rejeter } = enAttente.get(r.id);
    enAttente.delete(r.id);
    if (r.ok === true) resoudre(r.valeur);
    else rejeter(new Error(typeof r.erreur === 'string' && r.erreur !== '' ? r.erreur : "Réponse de l'application illisible"));
  });
  const invoke = (commande, args) => {
    if (typeof commande !== 'string' || commande === '') {
      return Promise.reject(new Error('Commande manquante'));
    }
    return new Promise((resoudre, rejeter) => {
      const id = suivant++;
      enAttente.set(id, { resoudre, rejeter });
      try {
        canal.postMessage({ id, commande, args: args == null ? {} : args });
      } catch (erreur) {
        // A value the channel cannot carry (a function, a cycle) never reaches the host.
        enAttente.delete(id);
        rejeter(new Error('Arguments de commande invalides'));
      }
    });
  };
  Object.defineProperty(window, '__KORVEL_HOST__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
  });
})();
