import type { BaseLocale } from './base-locale';
import type { Tombstone } from './types-base';
import { journaliser } from './journal';
import { estTableModule, TABLES_MODULES } from './modules/liste-modules';

// Deletion markers that carry deletions to other devices (sync packages, LAN).

export const CLE_TOMBSTONES = 'tombstones_sync';
export const MAX_TOMBSTONES = 2000;

export const cleTombstone = (t: Pick<Tombstone, 'table' | 'id'>): string => `${t.table}|${t.id}`;

/**
 * The usable tombstones of a stored or received value: anything that is not a
 * list counts as empty, and entries without a table and an id are dropped
 * (they could never match a record and would only take room in the list).
 */
export function normaliserTombstones(valeur: unknown): Tombstone[] {
  if (!Array.isArray(valeur)) return [];
  return valeur.filter(
    (t): t is Tombstone =>
      typeof t === 'object' && t !== null && typeof t.table === 'string' && t.table !== '' &&
      typeof t.id === 'string' && t.id !== '',
  );
}

/**
 * Keyed merge: a later tombstone of a known key replaces it in its place, a new
 * key goes to the end, and only the last MAX_TOMBSTONES entries are kept.
 */
export function fusionnerListes(stockees: readonly Tombstone[], recues: readonly Tombstone[]): Tombstone[] {
  const parCle = new Map<string, Tombstone>();
  for (const t of stockees) parCle.set(cleTombstone(t), t);
  for (const t of recues) parCle.set(cleTombstone(t), t);
  return [...parCle.values()].slice(-MAX_TOMBSTONES);
}

export async function lireTombstones(base: BaseLocale): Promise<Tombstone[]> {
  return normaliserTombstones((await base.meta.get(CLE_TOMBSTONES))?.valeur);
}

export async function ecrireTombstones(base: BaseLocale, liste: Tombstone[]): Promise<void> {
  await base.meta.put({ cle: CLE_TOMBSTONES, valeur: liste });
}

export function fusionnerTombstones(base: BaseLocale, liste: readonly unknown[]): Promise<Tombstone[]> {
  return base.transaction('rw', base.meta, async () => {
    const fusion = fusionnerListes(await lireTombstones(base), normaliserTombstones(liste));
    await ecrireTombstones(base, fusion);
    return fusion;
  });
}

/**
 * Deletes the local records named by received tombstones and keeps the
 * tombstones. One transaction, so deleted records never go without their
 * tombstones and audit entry.
 */
export function appliquerTombstones(base: BaseLocale, liste: readonly unknown[], utilisateur: string): Promise<number> {
  const recues = normaliserTombstones(liste);
  if (recues.length === 0) return Promise.resolve(0);
  const tables = TABLES_MODULES.map((t) => base.table(t));
  return base.transaction('rw', [...tables, base.meta, base.journal], async () => {
    let supprimees = 0;
    for (const t of recues) {
      if (!estTableModule(t.table)) continue;
      const table = base.table(t.table);
      if ((await table.get(t.id)) !== undefined) {
        await table.delete(t.id);
        supprimees++;
      }
    }
    await fusionnerTombstones(base, recues);
    if (supprimees > 0) await journaliser(base, utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${supprimees}`);
    return supprimees;
  });
}
