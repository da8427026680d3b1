import type { Table } from 'dexie';
import type { BaseLocale } from './base-locale';
import type { Fiche, FicheEntree, Tombstone } from './types-base';
import { ajouterApres, dernierJournal, journaliser, type ActionJournal } from './journal';
import { appliquerTombstones, ecrireTombstones, fusionnerListes, lireTombstones } from './tombstones';
import { estTableModule, TABLES_MODULES } from './modules/liste-modules';
import { nouvelUuid } from '../platform/aleatoire';
import { horodatageIso } from '../platform/horloge';

// Writes of business records. Each runs in one transaction with its tombstone
// update and its audit entry: a record and its journal line never go apart.

export function tableModule(base: BaseLocale, table: string): Table<Fiche, string> {
  if (!estTableModule(table)) throw new Error(`Table de module inconnue\u00a0: ${String(table)}`);
  return base.table(table);
}

/** A caller's identifier as text, or undefined when there is none (empty counts as none). */
function texteOuRien(v: unknown): string | undefined {
  if (v === undefined || v === null || v === '') return undefined;
  return String(v);
}

/** Version of a stored record as a whole number; a missing or corrupt value counts as 0. */
function versionDe(fiche: Fiche | undefined): number {
  const v = Number(fiche?.version_enregistrement);
  return Number.isInteger(v) && v > 0 ? v : 0;
}

/** Prefix of the `meta` entries that remember a change pulled from another device as written. */
export const PREFIXE_OPERATION_DISTANTE = 'op_distante:';
const cleOperation = (op: string) => `${PREFIXE_OPERATION_DISTANTE}${op}`;

/**
 * Whether a pulled change is written already; read inside the caller's
 * transaction, so the answer and the write that follows cannot part.
 */
async function operationFaite(base: BaseLocale, op: string | undefined): Promise<boolean> {
  return op ? (await base.meta.get(cleOperation(op))) !== undefined : false;
}

/** Marks a pulled change as written, in the transaction that writes it. */
function retenirOperation(base: BaseLocale, op: string | undefined): Promise<unknown> {
  return op ? base.meta.put({ cle: cleOperation(op), valeur: Date.now() }) : Promise.resolve();
}

/**
 * Forgets the marks of pulled changes older than `avantMs`: by then the server
 * that handed them over has long been told they are stored.
 */
export async function oublierOperationsDistantes(base: BaseLocale, avantMs: number): Promise<number> {
  const fin = `${PREFIXE_OPERATION_DISTANTE}\uffff`;
  return base.meta
    .where('cle')
    .between(PREFIXE_OPERATION_DISTANTE, fin)
    .filter((e) => typeof e.valeur !== 'number' || e.valeur < avantMs)
    .delete();
}

/**
 * Creates or updates one record. Stamps the metadata (the caller's version and
 * creation time are ignored), keeps stored fields the caller does not carry,
 * and treats a write whose op_uuid equals the stored one as a replay.
 * Training writes are flagged and neither journalled nor untombstoned.
 * `operationDistante` names a change pulled from another device: it is
 * written at most once, however often it is handed over (a crash between
 * this commit and the server being told would hand it over again).
 */
export async function enregistrerFiche(
  base: BaseLocale,
  table: string,
  fiche: FicheEntree,
  utilisateur: string,
  formation = false,
  operationDistante?: string,
): Promise<Fiche> {
  const t = tableModule(base, table);
  if (typeof fiche !== 'object' || fiche === null || Array.isArray(fiche)) throw new Error('Fiche invalide.');
  const maintenant = horodatageIso();
  const id = texteOuRien(fiche.id) ?? nouvelUuid();
  const op = texteOuRien(fiche.op_uuid) ?? nouvelUuid();

  return base.transaction('rw', [t, base.journal, base.meta], async () => {
    // Requests of one transaction run in order, so they are issued together
    // rather than awaited one by one: fewer round trips to the storage.
    const [stockee, tombes, dernier, faite] = await Promise.all([
      t.get(id),
      formation ? undefined : lireTombstones(base),
      formation ? undefined : dernierJournal(base),
      operationFaite(base, operationDistante),
    ]);
    if (faite) return stockee ?? { ...(fiche as Fiche), id, op_uuid: op };
    if (stockee && stockee.op_uuid === op) return stockee;

    const version = versionDe(stockee) + 1;
    const exemple =
      typeof fiche.est_exemple === 'boolean' ? fiche.est_exemple : stockee?.est_exemple === true;
    const nouvelle: Fiche = {
      ...stockee,
      ...fiche,
      id,
      op_uuid: op,
      version_enregistrement: version,
      cree_le: typeof stockee?.cree_le === 'string' && stockee.cree_le ? stockee.cree_le : maintenant,
      modifie_le: maintenant,
      est_exemple: exemple,
      est_formation: formation,
    };
    const ecritures: Promise<unknown>[] = [t.put(nouvelle), retenirOperation(base, operationDistante)];
    if (tombes) {
      const reste = tombes.filter((x) => !(x.table === table && x.id === id));
      if (reste.length !== tombes.length) ecritures.push(ecrireTombstones(base, reste));
      const action = stockee ? 'MODIFICATION' : 'CREATION';
      ecritures.push(ajouterApres(base, dernier, { utilisateur, action, cible: `${table}:${id}`, details: `version=${version}` }));
    }
    await Promise.all(ecritures);
    return nouvelle;
  });
}

/**
 * Deletes records by id and writes a tombstone for every id given, existing or
 * not, training mode included. Returns the number of ids given. A pulled
 * deletion (`operationDistante`) is applied and journalled at most once.
 */
export async function supprimerFiches(
  base: BaseLocale,
  table: string,
  ids: readonly unknown[],
  utilisateur: string,
  operationDistante?: string,
): Promise<number> {
  const t = tableModule(base, table);
  if (!Array.isArray(ids)) throw new Error('Liste de fiches à supprimer invalide.');
  if (ids.length === 0) return 0;
  const cles = ids.map((id) => String(id));
  const maintenant = horodatageIso();

  return base.transaction('rw', [t, base.journal, base.meta], async () => {
    if (await operationFaite(base, operationDistante)) return ids.length;
    const [, stockees] = await Promise.all([t.bulkDelete(cles), lireTombstones(base), retenirOperation(base, operationDistante)]);
    const nouvelles: Tombstone[] = cles.map((id) => ({
      table,
      id,
      deleted_at: maintenant,
      deleted_by: utilisateur,
    }));
    await Promise.all([
      ecrireTombstones(base, fusionnerListes(stockees, nouvelles)),
      journaliser(base, utilisateur, 'SUPPRESSION_GROUPEE', table, `nb=${ids.length}`),
    ]);
    return ids.length;
  });
}

/**
 * Whole-table read (lists filter and sort in memory). With `formation` given,
 * only the records of that kind: training records and real ones never mix.
 */
export async function lireFiches(
  base: BaseLocale,
  table: string,
  options: { formation?: boolean } = {},
): Promise<Fiche[]> {
  const fiches = await tableModule(base, table).toArray();
  if (options.formation === undefined) return fiches;
  return fiches.filter((f) => (f.est_formation === true) === options.formation);
}

const TRANCHE_ECRITURE = 500;

/**
 * Puts records received from another device exactly as they are: no metadata
 * stamped, no audit entry, tombstones untouched. One transaction per call, so
 * a table is never left half-merged by a failing put.
 */
export async function placerFichesRecues(base: BaseLocale, table: string, fiches: readonly Fiche[]): Promise<void> {
  const t = tableModule(base, table);
  if (fiches.length === 0) return;
  // Slices: copying thousands of records into the store in one request would
  // hold the page for seconds; between slices it paints, the transaction stays open.
  await base.transaction('rw', t, async () => {
    for (let i = 0; i < fiches.length; i += TRANCHE_ECRITURE) await t.bulkPut(fiches.slice(i, i + TRANCHE_ECRITURE));
  });
}


/** One table of a received package: what to put, worked out from the local records read in the same transaction. */
export interface TableRecue {
  table: string;
  aPlacer: (locales: readonly Fiche[]) => readonly Fiche[];
}

/**
 * A received package applied all or nothing: its deletions (with their own
 * journal entry), the records its merge puts, exactly as received, table by
 * table, and one journal entry naming the package and its counts, in one
 * transaction. Anything failing on the way (a record the store refuses, a
 * full disk) leaves the store as it was. Nothing in it may wait on anything
 * but the store, or the transaction would commit early.
 */
export async function appliquerPaquetRecu(
  base: BaseLocale,
  tombstones: readonly unknown[],
  tables: readonly TableRecue[],
  utilisateur: string,
  entree: (supprimes: number) => { cible: string; details: string },
): Promise<number> {
  const touchees = TABLES_MODULES.map((t) => base.table(t));
  return base.transaction('rw', [...touchees, base.meta, base.journal], async () => {
    const supprimes = tombstones.length > 0 ? await appliquerTombstones(base, tombstones, utilisateur) : 0;
    for (const { table, aPlacer } of tables) {
      const t = tableModule(base, table);
      const fiches = aPlacer(await t.toArray());
      for (let i = 0; i < fiches.length; i += TRANCHE_ECRITURE) await t.bulkPut(fiches.slice(i, i + TRANCHE_ECRITURE));
    }
    const { cible, details } = entree(supprimes);
    await journaliser(base, utilisateur, 'IMPORT_PAQUET_SYNC', cible, details);
    return supprimes;
  });
}

/**
 * Stores the version chosen to settle a conflict, with the metadata the caller
 * computed, and its audit entry in the same transaction. No "CREATION" or
 * "MODIFICATION" entry and no tombstone change.
 */
export async function placerFicheArbitree(
  base: BaseLocale,
  table: string,
  fiche: Fiche,
  utilisateur: string,
  action: Extract<ActionJournal, `CONFLIT_RESOLU_${string}`>,
): Promise<void> {
  const t = tableModule(base, table);
  await base.transaction('rw', [t, base.journal], async () => {
    await t.put(fiche);
    await journaliser(base, utilisateur, action, `${table}:${fiche.id}`, `version=${fiche.version_enregistrement}`);
  });
}
