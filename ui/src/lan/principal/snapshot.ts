// The snapshot the principal hands its LAN server: accounts, invitations,
// settings and the real records of the five modules. Built from the lists the
// page already keeps (never by reading IndexedDB again), and turned into text
// only when something changed: with sharing on it is pushed every two
// seconds, and 20 000 orders serialised each time would freeze the window.
import { TABLES_MODULES } from '../../core/modules/liste-modules';
import type { Structure } from '../../core/structure';
import type { Fiche, Tombstone } from '../../core/types-base';

/** The application's fixed identity (the shell's constants). */
export interface IdentiteApplication {
  nom: string;
  version: string;
  identifiantPaquet: string;
}

export interface SourcesSnapshot {
  application: IdentiteApplication;
  /** The organisation settings, already merged over their defaults. */
  structure: Structure;
  comptes: readonly unknown[];
  invitations: readonly unknown[];
  /** Real records per module table, as the record source keeps them. */
  tables: Readonly<Record<string, readonly Fiche[]>>;
  tombstones: readonly Tombstone[];
}

export interface Snapshot {
  app_nom: string;
  app_version: string;
  identifiant_paquet: string;
  structure: Structure;
  comptes: readonly unknown[];
  invitations: unknown[];
  tables: Record<string, readonly Fiche[]>;
  tombstones: readonly Tombstone[];
}

/** The stored invitation list when there is one, else the controller's. */
export const choisirInvitations = (stockees: unknown, duControleur: readonly unknown[]): readonly unknown[] =>
  Array.isArray(stockees) ? stockees : duControleur;

/** Each invitation with `expire_le_ms`, taken from `expire_le` when missing. */
export function invitationsAvecExpiration(liste: readonly unknown[]): unknown[] {
  return liste.map((inv) => {
    if (typeof inv !== 'object' || inv === null) return inv;
    const i = inv as Record<string, unknown>;
    if (typeof i.expire_le_ms === 'number') return i;
    const ms = Date.parse(String(i.expire_le ?? ''));
    return Number.isFinite(ms) ? { ...i, expire_le_ms: ms } : i;
  });
}

export function construireSnapshot(s: SourcesSnapshot): Snapshot {
  const tables: Record<string, readonly Fiche[]> = {};
  for (const t of TABLES_MODULES) {
    const liste = s.tables[t] ?? [];
    // The kept lists hold real records only; the check stays so that a
    // training record can never reach a phone whatever the caller passes.
    tables[t] = liste.some((f) => f.est_formation === true) ? liste.filter((f) => f.est_formation !== true) : liste;
  }
  return {
    app_nom: s.application.nom,
    app_version: s.application.version,
    identifiant_paquet: s.application.identifiantPaquet,
    structure: s.structure,
    comptes: s.comptes,
    invitations: invitationsAvecExpiration(s.invitations),
    tables,
    tombstones: s.tombstones,
  };
}

/**
 * The snapshot's text, rebuilt only when the change counter moved since the
 * last build. Whoever changes records, accounts, invitations, settings or
 * tombstones raises the counter (`signaler`); the pull cycle asks for the
 * text each time and usually gets the kept one.
 */
export class CacheSnapshot {
  private compteur = 0;
  private version = -1;
  private garde = '';

  /** Something in the snapshot's sources changed. */
  signaler(): void {
    this.compteur++;
  }

  get changements(): number {
    return this.compteur;
  }

  texte(sources: () => SourcesSnapshot): string {
    if (this.version !== this.compteur) {
      // One JSON.stringify of the whole: measured faster, and with a shorter
      // longest block, than writing the records in slices and joining them.
      this.garde = JSON.stringify(construireSnapshot(sources()));
      this.version = this.compteur;
    }
    return this.garde;
  }
}
