import type { Fiche } from '../../core/types-base';

// A record changed on both sides at the same version, waiting for the user's
// choices. It is the user's data: kept until settled, never dropped by closing.

export type SourceConflit = 'paquet' | 'wifi';
/** A side of a conflict: this device's version or the other one. */
export type Cote = 'local' | 'distant';

export interface Conflit {
  table: string;
  id: string;
  /** This device's version: the stored record (package) or the record it tried to write (Wi-Fi). */
  local: Fiche;
  /** The other version: the package's record, or the principal's current one. */
  distant: Fiche;
  source: SourceConflit;
  /** The record as it stood when this device's edit started (Wi-Fi): what each side changed is known. */
  base?: Fiche;
  /** When the package was made (package conflicts). */
  paquet_genere_le?: string;
}

/** What the user settled: a side for each field to choose, or this device's change dropped altogether. */
export type Arbitrage = { type: 'champs'; choix: Readonly<Record<string, Cote>> } | { type: 'abandon' };

export interface ResultatResolution {
  ok: boolean;
  message: string;
}

/** A record's version as a number; a missing or unreadable one counts as 1. */
export function versionDe(fiche: unknown): number {
  const v = (fiche as { version_enregistrement?: unknown } | null)?.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

/** Same source, record and other version: the same conflict met again. */
export const cleConflit = (c: Conflit): string => `${c.source}|${c.table}|${c.id}|${versionDe(c.distant)}`;

/**
 * The pending list after new conflicts arrive, in arrival order. A conflict
 * met again stays in its place with the newer local version and the older
 * base: a second edit of the same record started from the first one, so only
 * the first edit's start tells what this device changed in all.
 */
export function ajouterConflits(liste: readonly Conflit[], nouveaux: readonly Conflit[]): Conflit[] {
  const resultat = [...liste];
  for (const n of nouveaux) {
    const rang = resultat.findIndex((c) => cleConflit(c) === cleConflit(n));
    if (rang < 0) {
      resultat.push(n);
      continue;
    }
    const ancien = resultat[rang];
    const base = ancien.base ?? n.base;
    resultat[rang] = { ...n, ...(base ? { base } : {}) };
  }
  return resultat;
}

/** The pending list once `conflit` is settled; unchanged if it is no longer there. */
export function retirerConflit(liste: readonly Conflit[], conflit: Conflit): Conflit[] {
  const cle = cleConflit(conflit);
  return liste.filter((c) => cleConflit(c) !== cle);
}

const estFiche = (v: unknown): v is Fiche =>
  typeof v === 'object' && v !== null && !Array.isArray(v) && typeof (v as { id?: unknown }).id === 'string';

/** The conflicts of a stored value: anything unreadable is left out, never thrown. */
export function normaliserConflits(valeur: unknown): Conflit[] {
  if (!Array.isArray(valeur)) return [];
  return valeur.filter(
    (c): c is Conflit =>
      typeof c === 'object' &&
      c !== null &&
      (c.source === 'paquet' || c.source === 'wifi') &&
      typeof c.table === 'string' &&
      typeof c.id === 'string' &&
      estFiche(c.local) &&
      estFiche(c.distant) &&
      (c.base === undefined || estFiche(c.base)),
  );
}
