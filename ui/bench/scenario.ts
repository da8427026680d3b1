// Store benchmark scenario, bundled once and run both in Node (fake-indexeddb)
// and in Chromium (real IndexedDB). Reports numbers; never judges them.
import { BaseLocale } from '../src/core/base-locale';
import { construireEntree, verifierJournal } from '../src/core/journal';
import type { EntreeJournal, Fiche } from '../src/core/types-base';
import { nouvelUuid } from '../src/platform/aleatoire';
import { TABLE_COMMANDES as TABLE, champsCommande } from './commandes';
import { mediane } from './mediane.mjs';

export interface OptionsBanc {
  ecritures: number;
  entreesJournal: number;
}

export interface ResultatsBanc {
  ecritures: number;
  ecrituresParSeconde: number;
  entreesJournalApresEcritures: number;
  chargementTriMs: number;
  chargementTriTexteMs: number;
  /** The engine's own floor, without the store: one bare put per transaction, one bare getAll. */
  referenceTransactionsParSeconde: number;
  referenceGetAllMs: number;
  entreesJournal: number;
  verificationMs: number;
  journalIntact: boolean;
}

const ficheCommande = (i: number) => champsCommande(i, 4);

/** JJ/MM/AAAA as a sortable number (AAAAMMJJ); anything else sorts first. */
function cleDate(v: unknown): number {
  const m = typeof v === 'string' ? /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(v) : null;
  return m ? Number(m[3] + m[2] + m[1]) : -1;
}

async function medianeDe(n: number, mesure: () => Promise<number>): Promise<number> {
  const temps: number[] = [];
  for (let i = 0; i < n; i++) temps.push(await mesure());
  return mediane(temps);
}

export async function executerBanc(options: OptionsBanc): Promise<ResultatsBanc> {
  const base = new BaseLocale(`banc-${nouvelUuid()}`);
  await base.open();
  try {
    // 1. One record per call, each with its audit entry in the same transaction.
    const t0 = performance.now();
    for (let i = 0; i < options.ecritures; i++) await base.enregistrerFiche(TABLE, ficheCommande(i), 'banc');
    const dureeEcritures = performance.now() - t0;

    // 2. Whole-table read and in-memory sort, as the list does: default sort
    //    (delivery date ascending, newest change first on ties), then by name.
    const chargementTriMs = await medianeDe(5, async () => {
      const debut = performance.now();
      const fiches = await base.lireFiches(TABLE, { formation: false });
      const cles = new Map<Fiche, number>(fiches.map((f) => [f, cleDate(f.date_livraison)]));
      fiches.sort((a, b) => cles.get(a)! - cles.get(b)! || (a.modifie_le < b.modifie_le ? 1 : a.modifie_le > b.modifie_le ? -1 : 0));
      return performance.now() - debut;
    });
    const collation = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });
    const chargementTriTexteMs = await medianeDe(5, async () => {
      const debut = performance.now();
      const fiches = await base.lireFiches(TABLE, { formation: false });
      fiches.sort((a, b) => collation.compare(String(a.nom_cliente ?? ''), String(b.nom_cliente ?? '')));
      return performance.now() - debut;
    });
    const entreesJournalApresEcritures = await base.journal.count();

    // Reference: the same engine through the bare IndexedDB API.
    const idb = base.backendDB();
    const attendre = (tx: IDBTransaction) =>
      new Promise<void>((ok, ko) => { tx.oncomplete = () => ok(); tx.onerror = () => ko(tx.error); });
    const referenceGetAllMs = await medianeDe(5, async () => {
      const debut = performance.now();
      const tx = idb.transaction(TABLE);
      tx.objectStore(TABLE).getAll();
      await attendre(tx);
      return performance.now() - debut;
    });
    const nbReference = Math.min(2000, options.ecritures);
    const debutReference = performance.now();
    for (let i = 0; i < nbReference; i++) {
      const tx = idb.transaction('meta', 'readwrite');
      tx.objectStore('meta').put({ cle: `banc-${i}`, valeur: ficheCommande(i) });
      await attendre(tx);
    }
    const referenceTransactionsParSeconde = nbReference / ((performance.now() - debutReference) / 1000);

    // 3. Chain verification over a journal built in memory then stored in bulk.
    await base.journal.clear();
    const entrees: EntreeJournal[] = [];
    const debutChaine = Date.UTC(2026, 0, 1);
    for (let i = 0; i < options.entreesJournal; i++) {
      entrees.push(
        construireEntree(entrees[i - 1], { utilisateur: 'banc', action: 'MODIFICATION', cible: `${TABLE}:${i}`, details: `version=${i}` }, debutChaine),
      );
    }
    await base.journal.bulkAdd(entrees);
    let journalIntact = true;
    const verificationMs = await medianeDe(3, async () => {
      const debut = performance.now();
      const r = await verifierJournal(base);
      const duree = performance.now() - debut;
      journalIntact &&= r.intact && r.total === options.entreesJournal;
      return duree;
    });

    return {
      ecritures: options.ecritures,
      ecrituresParSeconde: options.ecritures / (dureeEcritures / 1000),
      entreesJournalApresEcritures,
      chargementTriMs,
      chargementTriTexteMs,
      referenceTransactionsParSeconde,
      referenceGetAllMs,
      entreesJournal: options.entreesJournal,
      verificationMs,
      journalIntact,
    };
  } finally {
    await base.delete();
  }
}
