import type { Fiche } from '../../core/types-base';

// A record changed on both sides at the same version, waiting for the user's choice.

export type SourceConflit = 'paquet' | 'wifi';
export type ChoixConflit = 'local' | 'distant';

export interface Conflit {
  table: string;
  id: string;
  /** This device's version: the stored record (package) or the record it tried to write (Wi-Fi). */
  local: Fiche;
  /** The other version: the package's record, or the principal's current one (HTTP 409). */
  distant: Fiche;
  source: SourceConflit;
}

export interface ResultatResolution {
  ok: boolean;
  message: string;
}

/** A record's version as a number; a missing or unreadable one counts as 1. */
export function versionDe(fiche: unknown): number {
  const v = (fiche as { version_enregistrement?: unknown } | null)?.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

/** The pending list after new conflicts arrive: appended in arrival order. */
export const ajouterConflits = (liste: readonly Conflit[], nouveaux: readonly Conflit[]): Conflit[] =>
  nouveaux.length === 0 ? [...liste] : [...liste, ...nouveaux];

/** The pending list once `conflit` is settled; unchanged if it is no longer there. */
export function retirerConflit(liste: readonly Conflit[], conflit: Conflit): Conflit[] {
  const rang = liste.indexOf(conflit);
  return rang < 0 ? [...liste] : [...liste.slice(0, rang), ...liste.slice(rang + 1)];
}
