import type { Fiche } from '../../core/types-base';
import { versionDe, type Conflit } from '../conflits/conflit';
import { TABLES_MODULES } from '../../core/modules/liste-modules';

// Sync package format and the merge of one table. Pure: no storage here.

export const VERSION_FORMAT_PAQUET = 1;

export interface Paquet {
  version_format: number;
  appareil_emetteur: string;
  genere_le: string;
  tables: Record<string, Fiche[]>;
  tombstones: unknown[];
}

const estObjet = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/** A record that can be written: an object with a non-empty text id. */
export const ficheUtilisable = (v: unknown): v is Fiche => estObjet(v) && typeof v.id === 'string' && v.id !== '';

/** Equal as JSON values: nested values included, whatever the order of the members. */
export function memeValeurJson(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const bb = b as unknown[];
    // JSON writes a missing array element as null.
    return a.length === bb.length && a.every((v, i) => memeValeurJson(v ?? null, bb[i] ?? null));
  }
  return memesMembres(a as Record<string, unknown>, b as Record<string, unknown>, AUCUN);
}

const AUCUN = new Set<string>();
const IGNORES_FUSION = new Set(['modifie_le', 'op_uuid']);

/** Members whose value JSON keeps (an undefined member is no member). */
const clesJson = (o: Record<string, unknown>, ignores: Set<string>) =>
  Object.keys(o).filter((k) => o[k] !== undefined && !ignores.has(k));

function memesMembres(a: Record<string, unknown>, b: Record<string, unknown>, ignores: Set<string>): boolean {
  const ka = clesJson(a, ignores);
  const kb = clesJson(b, ignores);
  if (ka.length !== kb.length) return false;
  return ka.every((k) => Object.hasOwn(b, k) && b[k] !== undefined && memeValeurJson(a[k], b[k]));
}

/** Two versions of a record differ in a field other than modifie_le and op_uuid. */
export const versionsDifferentes = (local: Fiche, recue: Fiche): boolean => !memesMembres(local, recue, IGNORES_FUSION);

export interface ResultatFusion {
  ajoutes: Fiche[];
  remplaces: Fiche[];
  conflits: Conflit[];
}

/**
 * Merge of one table. Local records are indexed once, so an id listed twice in
 * the package is merged against the same local record both times. Received
 * values that are not usable records are skipped.
 */
export function fusionnerPaquet(locales: readonly Fiche[], recues: readonly unknown[], table: string): ResultatFusion {
  const parId = new Map<string, Fiche>();
  for (const f of locales) parId.set(f.id, f);
  const resultat: ResultatFusion = { ajoutes: [], remplaces: [], conflits: [] };
  for (const r of recues) {
    if (!ficheUtilisable(r)) continue;
    const l = parId.get(r.id);
    if (!l) resultat.ajoutes.push(r);
    else if (versionDe(r) > versionDe(l)) resultat.remplaces.push(r);
    else if (versionDe(r) === versionDe(l) && versionsDifferentes(l, r)) {
      resultat.conflits.push({ table, id: r.id, local: l, distant: r, source: 'paquet' });
    }
  }
  return resultat;
}

/**
 * What an import uses from a parsed package: the module tables present as
 * arrays, in module order, and the tombstones when they are a list. Anything
 * else (other tables, the header members) is ignored.
 */
export function lirePaquet(valeur: unknown): { tables: [string, unknown[]][]; tombstones: unknown[] } {
  if (!estObjet(valeur)) throw new Error('Paquet de synchronisation invalide.');
  const tables = estObjet(valeur.tables) ? valeur.tables : {};
  return {
    tables: TABLES_MODULES.filter((t) => Array.isArray(tables[t])).map((t) => [t, tables[t] as unknown[]]),
    tombstones: Array.isArray(valeur.tombstones) ? valeur.tombstones : [],
  };
}
