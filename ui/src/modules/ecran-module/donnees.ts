// The module screen's reads and writes, all through the record store. One
// place, so the secondary-device path can take over these operations.
//
// Reading a whole table of 20 000 records from IndexedDB takes most of a
// second, so the lists read are kept in memory and dropped as soon as Dexie
// reports a write to their table (every write of the store goes through
// Dexie, in this page or another tab): reopening a module is then immediate.
import Dexie, { type ObservabilitySet } from 'dexie';
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche, FicheEntree } from '../../core/types-base';
import type { BaseLocale } from '../../core/base-locale';
import { IndexListe, trierParModification } from './liste';

export interface ResultatEcriture {
  ok: boolean;
  message?: string;
  fiche?: Fiche;
}

interface EntreeCache {
  fiches: Fiche[];
  index?: IndexListe;
}

const cache = new Map<string, EntreeCache>();
/** Writes seen per table: a read that overlapped one is not kept. */
const versions = new Map<string, number>();
let abonne = false;

const cleTable = (base: BaseLocale, table: string) => `idb://${base.name}/${table}/`;

function suivreEcritures(): void {
  if (abonne) return;
  abonne = true;
  Dexie.on('storagemutated', (parties: ObservabilitySet) => {
    const touchees = new Set(Object.keys(parties).map((p) => p.slice(0, p.lastIndexOf('/') + 1)));
    for (const t of touchees) versions.set(t, (versions.get(t) ?? 0) + 1);
    for (const cle of [...cache.keys()]) {
      if (touchees.has(cle.slice(0, cle.lastIndexOf('/') + 1))) cache.delete(cle);
    }
  });
}

/** Forgets a table's lists, before and after this screen writes to it. */
function oublierTable(base: BaseLocale, table: string): void {
  const t = cleTable(base, table);
  versions.set(t, (versions.get(t) ?? 0) + 1);
  for (const cle of [...cache.keys()]) if (cle.startsWith(t)) cache.delete(cle);
}

/** Drops every list kept in memory. */
export function viderCacheFiches(): void {
  cache.clear();
}

/** Background reads under way, per table. */
const prechargements = new Map<string, Promise<void>>();
const TRANCHE = 1500;
const pause = () => new Promise<void>((fin) => setTimeout(fin, 0));

/**
 * Reads a module's table in small slices, giving the page back between them,
 * and keeps both lists (real and training) in memory: the first opening of the
 * module is then immediate, and no slice is long enough to freeze the page.
 * A write during the read leaves nothing kept; the next opening reads afresh.
 */
export function prechargerFiches(base: BaseLocale, module: DefinitionModule): Promise<void> {
  suivreEcritures();
  const table = cleTable(base, module.table);
  if (cache.has(`${table}reel`) && cache.has(`${table}formation`)) return Promise.resolve();
  const enCours = prechargements.get(table);
  if (enCours) return enCours;
  const lecture = (async () => {
    const version = versions.get(table) ?? 0;
    const t = base.table<Fiche, string>(module.table);
    const toutes: Fiche[] = [];
    for (let dernier: string | undefined; ; ) {
      const tranche = await (dernier === undefined ? t.orderBy(':id') : t.where(':id').above(dernier))
        .limit(TRANCHE)
        .toArray();
      toutes.push(...tranche);
      if (tranche.length < TRANCHE) break;
      dernier = tranche[tranche.length - 1].id;
      await pause();
      if ((versions.get(table) ?? 0) !== version) return;
    }
    if ((versions.get(table) ?? 0) !== version) return;
    cache.set(`${table}reel`, { fiches: trierParModification(toutes.filter((f) => f.est_formation !== true)) });
    cache.set(`${table}formation`, { fiches: trierParModification(toutes.filter((f) => f.est_formation === true)) });
  })()
    .catch(() => undefined) // a failed read only means the opening reads itself
    .finally(() => prechargements.delete(table));
  prechargements.set(table, lecture);
  return lecture;
}

export async function chargerFiches(
  base: BaseLocale,
  module: DefinitionModule,
  formation: boolean,
  forcer = false,
): Promise<Fiche[]> {
  suivreEcritures();
  if (forcer) oublierTable(base, module.table);
  const table = cleTable(base, module.table);
  const cle = `${table}${formation ? 'formation' : 'reel'}`;
  // A background read already on its way is quicker to wait for than a new one.
  const enCours = prechargements.get(table);
  if (enCours && !forcer) await enCours;
  const connue = cache.get(cle);
  if (connue) return connue.fiches;
  const version = versions.get(table) ?? 0;
  const fiches = trierParModification(await base.lireFiches(module.table, { formation }));
  if ((versions.get(table) ?? 0) === version) cache.set(cle, { fiches });
  return fiches;
}

/** The list's search and sort index, kept with the records it was built from. */
export function indexDe(module: DefinitionModule, fiches: Fiche[]): IndexListe {
  for (const entree of cache.values()) {
    if (entree.fiches === fiches) return (entree.index ??= new IndexListe(module, fiches));
  }
  return new IndexListe(module, fiches);
}

export async function ecrireFiche(
  base: BaseLocale,
  module: DefinitionModule,
  fiche: FicheEntree,
  utilisateur: string,
  formation: boolean,
): Promise<ResultatEcriture> {
  oublierTable(base, module.table);
  try {
    return { ok: true, fiche: await base.enregistrerFiche(module.table, fiche, utilisateur, formation) };
  } catch (e) {
    return { ok: false, message: `Enregistrement non appliqué : ${e instanceof Error ? e.message : String(e)}` };
  } finally {
    oublierTable(base, module.table);
  }
}

export async function supprimerFichesModule(
  base: BaseLocale,
  module: DefinitionModule,
  ids: readonly string[],
  utilisateur: string,
): Promise<ResultatEcriture & { nombre?: number }> {
  oublierTable(base, module.table);
  try {
    return { ok: true, nombre: await base.supprimerFiches(module.table, ids, utilisateur) };
  } catch (e) {
    return { ok: false, message: `Suppression non appliquée : ${e instanceof Error ? e.message : String(e)}` };
  } finally {
    oublierTable(base, module.table);
  }
}
