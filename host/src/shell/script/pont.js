// Bridge between the page and the host: one global invoke function whose
// promise resolves with the command's result or rejects with its French
// message. Injected before any page script runs. `octets: false`: a
// Uint8Array posted as a message does not arrive as a typed array on the
// host's side. `corps: true` (only on the application's own page): `envoyer`
// posts one large argument (a Blob, bytes or a text) to the host as a request
// body, so a file's chunk or a snapshot crosses without Base64 or JSON.
(() => {
  "use strict";
  const canal =
    window.webkit &&
    window.webkit.messageHandlers &&
    window.webkit.messageHandlers.korvel;
  if (!canal || window.__KORVEL_HOST__) return;
  const enErreur = (erreur) =>
    erreur instanceof Error ? erreur : new Error(String(erreur));
  const invoke = (commande, args) => {
    if (typeof commande !== "string" || commande === "") {
      return Promise.reject(new Error("Commande manquante"));
    }
    return canal
      .postMessage({ commande, args: args == null ? {} : args })
      .catch((erreur) => {
        throw enErreur(erreur);
      });
  };
  // The page's own fetch, kept before any page script could replace it.
  const recuperer =
    typeof window.fetch === "function" ? window.fetch.bind(window) : null;
  const corps = location.protocol === "korvel:" && recuperer !== null;
  // A text body is encoded into memory kept from one call to the next: a
  // snapshot of several megabytes goes every two seconds, and fresh memory
  // costs as much as the copy itself. One call at a time uses it (another
  // sends its text as it is), and it is let go after a while without use.
  const encodeur =
    typeof TextEncoder === "function" ? new TextEncoder() : null;
  const RESERVE_MAX = 96 << 20;
  let reserve = null;
  let reserveOccupee = false;
  let liberation = null;
  const prendreReserve = (texte) => {
    if (!encodeur || reserveOccupee || texte.length * 3 > RESERVE_MAX)
      return null;
    if (reserve) {
      const r = encodeur.encodeInto(texte, reserve);
      if (r.read === texte.length) {
        reserveOccupee = true;
        return reserve.subarray(0, r.written);
      }
    }
    // Three bytes per UTF-16 unit at most: the whole text fits.
    reserve = new Uint8Array(texte.length * 3);
    const r = encodeur.encodeInto(texte, reserve);
    reserveOccupee = true;
    return reserve.subarray(0, r.written);
  };
  const rendreReserve = () => {
    reserveOccupee = false;
    if (liberation !== null) clearTimeout(liberation);
    liberation = setTimeout(() => {
      liberation = null;
      if (!reserveOccupee) reserve = null;
    }, 15000);
  };
  const PARTIE_MIN = 1 << 20;
  const PARTIES_MAX = 4;
  let compteurEnvois = 0;
  const messageErreur = (r) =>
    typeof r.erreur === "string" && r.erreur !== ""
      ? r.erreur
      : "Réponse de l'application illisible";
  // One request to the host; its small JSON answer, or an error when the
  // request or its answer did not get through.
  const poster = async (enveloppe, contenu) => {
    let reponse;
    try {
      reponse = await recuperer(
        "/_pont?" + encodeURIComponent(JSON.stringify(enveloppe)),
        {
          method: "POST",
          // Only a script of the same origin sends it without a preflight.
          headers: { "X-Korvel-Pont": "1" },
          body: contenu,
          cache: "no-store",
        },
      );
    } catch (erreur) {
      throw new Error(
        "L'application n'a pas reçu les données : " + enErreur(erreur).message,
      );
    }
    const r = await reponse.json().catch(() => null);
    if (!r || typeof r !== "object")
      throw new Error("Réponse de l'application illisible");
    return r;
  };
  // `texte`: the name of the text argument the body stands for; without it,
  // the body is the command's bytes.
  const envoyer = async (commande, args, contenu, texte) => {
    if (typeof commande !== "string" || commande === "")
      throw new Error("Commande manquante");
    const enveloppe = { commande, args: args == null ? {} : args };
    if (texte !== undefined) enveloppe.texte = texte;
    // A Blob body never reaches the application's scheme: its bytes go instead.
    if (typeof Blob === 'function' && contenu instanceof Blob) contenu = await contenu.arrayBuffer();
    const enReserve =
      texte !== undefined && typeof contenu === "string"
        ? prendreReserve(contenu)
        : null;
    if (enReserve !== null) contenu = enReserve;
    // A large body goes as a few parts posted at once: the engine carries
    // them side by side instead of one long copy after another, and the host
    // puts them back together. Parts of at least 1 MiB, four at most.
    const octets =
      contenu instanceof ArrayBuffer
        ? new Uint8Array(contenu)
        : ArrayBuffer.isView(contenu)
          ? new Uint8Array(contenu.buffer, contenu.byteOffset, contenu.byteLength)
          : null;
    const nombre = octets
      ? Math.min(PARTIES_MAX, Math.floor(octets.byteLength / PARTIE_MIN))
      : 1;
    const envois = [];
    if (nombre < 2) {
      envois.push([enveloppe, contenu]);
    } else {
      const total = octets.byteLength;
      const pas = Math.ceil(total / nombre);
      const envoi = Date.now().toString(36) + "-" + String(++compteurEnvois);
      for (let index = 0; index < nombre; index++) {
        envois.push([
          { ...enveloppe, partie: { envoi, index, nombre, total } },
          octets.subarray(Math.min(total, index * pas), Math.min(total, (index + 1) * pas)),
        ]);
      }
    }
    try {
      // Every answer is waited for: the kept memory goes back once all are in.
      const reponses = await Promise.allSettled(envois.map(([e, c]) => poster(e, c)));
      const echouee = reponses.find((r) => r.status === "rejected");
      if (echouee) throw echouee.reason;
      const refusee = reponses.find((r) => r.value.ok !== true);
      if (refusee) throw new Error(messageErreur(refusee.value));
      // The one answer that is not a part's acknowledgement carries the command's.
      const finale = reponses.find((r) => r.value.partiel !== true);
      if (!finale) throw new Error("Réponse de l'application illisible");
      return finale.value.valeur;
    } finally {
      // Every body was taken when its request was made; the answers mean they are read.
      if (enReserve !== null) rendreReserve();
    }
  };
  const pont = corps
    ? { invoke, octets: false, corps: true, envoyer }
    : { invoke, octets: false };
  Object.defineProperty(window, "__KORVEL_HOST__", {
    value: Object.freeze(pont),
    writable: false,
    configurable: false,
  });
})();
