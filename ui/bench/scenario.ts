// Store benchmark scenario, bundled once and run both in Node (fake-indexeddb)
// and in Chromium (real IndexedDB). Reports numbers; never judges them.
import { BaseLocale } from '../src/core/base-locale';
import { construireEntree, verifierJournal } from '../src/core/journal';
import type { EntreeJournal, Fiche } from '../src/core/types-base';
import { moduleParTable, evaluerCalcules } from '../src/modules/liste-modules';
import { nouvelUuid } from '../src/platform/aleatoire';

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

const TABLE = 'commandes_couture';
const module1 = moduleParTable(TABLE)!;
const NOMS = ['Awa', 'Bintou', 'Clarisse', 'Dorcas', 'Éliane', 'Fatou', 'Grâce', 'Hortense', 'Inès', 'Joëlle'];

function ficheCommande(i: number) {
  const jour = String((i % 28) + 1).padStart(2, '0');
  const mois = String(((i * 7) % 12) + 1).padStart(2, '0');
  return evaluerCalcules(module1, {
    numero_commande: `COM-2026-${String(i).padStart(4, '0')}`,
    date_commande: `${jour}/${mois}/2026`,
    date_livraison: `${jour}/${mois}/${2026 + (i % 3)}`,
    nom_cliente: `${NOMS[i % NOMS.length]} ${NOMS[(i * 3) % NOMS.length]} ${i}`,
    type_tenue: module1.champs[4].options![i % 6],
    tissu_fourni: module1.champs[5].options![i % 3],
    quantite: (i % 4) + 1,
    prix_unitaire: 5000 + (i % 20) * 1000,
    montant_verse: (i % 10) * 1000,
    mode_paiement: 'Espèces',
    statut: module1.champs[12].options![i % 4],
    observations: 'Robe sirène wax hollandais + empiècement dentelle dorée, fermeture invisible dos.',
  });
}

/** JJ/MM/AAAA as a sortable number (AAAAMMJJ); anything else sorts first. */
function cleDate(v: unknown): number {
  const m = typeof v === 'string' ? /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(v) : null;
  return m ? Number(m[3] + m[2] + m[1]) : -1;
}

async function mediane(n: number, mesure: () => Promise<number>): Promise<number> {
  const temps: number[] = [];
  for (let i = 0; i < n; i++) temps.push(await mesure());
  temps.sort((a, b) => a - b);
  return temps[Math.floor(n / 2)];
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
    const chargementTriMs = await mediane(5, async () => {
      const debut = performance.now();
      const fiches = await base.lireFiches(TABLE, { formation: false });
      const cles = new Map<Fiche, number>(fiches.map((f) => [f, cleDate(f.date_livraison)]));
      fiches.sort((a, b) => cles.get(a)! - cles.get(b)! || (a.modifie_le < b.modifie_le ? 1 : a.modifie_le > b.modifie_le ? -1 : 0));
      return performance.now() - debut;
    });
    const collation = new Intl.Collator('fr', { sensitivity: 'base', numeric: true });
    const chargementTriTexteMs = await mediane(5, async () => {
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
    const referenceGetAllMs = await mediane(5, async () => {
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
    const verificationMs = await mediane(3, async () => {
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
