// Counts the records IndexedDB hands to the page, per object store, by
// wrapping the read requests of the IndexedDB API itself: whatever path a read
// takes (Dexie or not), what comes out of the store is counted. For tests and
// benchmarks only.

export interface CompteurLectures {
  /** Records delivered from this object store since the start (or the last `remettre`). */
  parTable(nom: string): number;
  /**
   * When (`performance.now()`) the first read of this object store was asked
   * and the last records from it arrived, since the start or `remettre`.
   */
  moments(nom: string): { demande?: number; livraison?: number };
  remettre(): void;
  /** Puts the IndexedDB API back as it was. */
  arreter(): void;
}

type Methode = (...args: unknown[]) => IDBRequest;

export function compterLecturesIdb(): CompteurLectures {
  const comptes = new Map<string, number>();
  const demandes = new Map<string, number>();
  const livraisons = new Map<string, number>();
  const remises: (() => void)[] = [];
  const ajouter = (nom: string, n: number) => {
    comptes.set(nom, (comptes.get(nom) ?? 0) + n);
    if (n > 0) livraisons.set(nom, performance.now());
  };
  const nomStore = (source: IDBObjectStore | IDBIndex) => ('objectStore' in source ? source.objectStore.name : source.name);

  const envelopper = (proto: object, methode: string, combien: (resultat: unknown) => number) => {
    const p = proto as Record<string, Methode>;
    const origine = p[methode];
    if (typeof origine !== 'function') return;
    p[methode] = function (this: IDBObjectStore | IDBIndex, ...args: unknown[]) {
      const requete = origine.apply(this, args);
      const nom = nomStore(this);
      if (!demandes.has(nom)) demandes.set(nom, performance.now());
      requete.addEventListener('success', () => ajouter(nom, combien(requete.result)));
      return requete;
    };
    remises.push(() => (p[methode] = origine));
  };

  for (const proto of [IDBObjectStore.prototype, IDBIndex.prototype]) {
    envelopper(proto, 'getAll', (r) => (Array.isArray(r) ? r.length : 0));
    envelopper(proto, 'get', (r) => (r === undefined ? 0 : 1));
    // A cursor delivers one record at each step.
    envelopper(proto, 'openCursor', (r) => (r ? 1 : 0));
  }
  return {
    parTable: (nom) => comptes.get(nom) ?? 0,
    moments: (nom) => ({ demande: demandes.get(nom), livraison: livraisons.get(nom) }),
    remettre: () => {
      comptes.clear();
      demandes.clear();
      livraisons.clear();
    },
    arreter: () => {
      for (const remise of remises.reverse()) remise();
    },
  };
}
