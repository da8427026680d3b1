// The snapshot the principal hands its LAN server: accounts, invitations,
// settings and the real records of the five modules. Built from the lists the
// page already keeps (never by reading IndexedDB again), and turned into text
// only when something changed: with sharing on it is pushed every two
// seconds, and 20 000 orders serialised each time would freeze the window.
import { TABLES_MODULES } from '../../core/modules/liste-modules';
import type { Structure } from '../../core/structure';
import type { Fiche, Tombstone } from '../../core/types-base';
import { cederLaMain } from '../../platform/ceder';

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

/** Records serialised between two looks at the clock. */
const PAS_HORLOGE = 128;
/** Longest run of serialising before the page gets the hand back, ms. */
const TRANCHE_MS = 8;

interface PartieGardee {
  /** The source object the text was made from; the same object means the same text. */
  cle: unknown;
  texte: string;
  /** Small enough to compare with the text made again from a new object of the same content. */
  petite: boolean;
}

/**
 * The snapshot's text, kept per part. Each part (settings, accounts,
 * invitations, each module table, tombstones) is serialised again only when
 * its source object changed: the kept lists are replaced, never edited, on
 * every change. Within a table each record's text is kept too, so one changed
 * order among 20 000 costs one record's serialisation; the rest is laid end
 * to end in slices that hand the page back. The pieces are concatenated, not
 * joined: the engine keeps them linked and copies the 13 MB once, when the
 * text is handed to the host, instead of once per rebuild on the page's
 * thread. With nothing changed the whole text comes back as it was.
 */
export class CacheSnapshot {
  private readonly parties = new Map<string, PartieGardee>();
  private readonly fiches = new WeakMap<object, string>();
  private entier = '';

  constructor(private readonly ceder: () => Promise<void> = cederLaMain) {}

  async texte(s: SourcesSnapshot): Promise<string> {
    let change = this.entier === '';
    const partie = async (nom: string, cle: unknown, faire: () => Promise<string> | string, petite = true): Promise<string> => {
      const gardee = this.parties.get(nom);
      if (gardee && gardee.cle === cle) return gardee.texte;
      const texte = await faire();
      // A small part read again with the same content changes nothing.
      if (!gardee || !petite || !gardee.petite || gardee.texte !== texte) change = true;
      this.parties.set(nom, { cle, texte, petite });
      return texte;
    };
    const json = (v: unknown) => JSON.stringify(v);
    const app = s.application;
    const identite = `{"app_nom":${json(app.nom)},"app_version":${json(app.version)},"identifiant_paquet":${json(app.identifiantPaquet)}`;
    let texte = await partie('identite', identite, () => identite);
    texte += ',"structure":' + (await partie('structure', s.structure, () => json(s.structure)));
    texte += ',"comptes":' + (await partie('comptes', s.comptes, () => json(s.comptes)));
    texte +=
      ',"invitations":' + (await partie('invitations', s.invitations, () => json(invitationsAvecExpiration(s.invitations))));
    for (const [i, t] of TABLES_MODULES.entries()) {
      const liste = s.tables[t] ?? [];
      texte +=
        (i === 0 ? ',"tables":{' : ',') +
        json(t) +
        ':' +
        (await partie(`table:${t}`, liste, () => this.texteTable(liste), false));
    }
    texte += '},"tombstones":' + (await partie('tombstones', s.tombstones, () => json(s.tombstones))) + '}';
    if (change) this.entier = texte;
    return this.entier;
  }

  /** A table's records as a JSON array, each record's text kept; training records never leave. */
  private async texteTable(liste: readonly Fiche[]): Promise<string> {
    let texte = '';
    let depuis = performance.now();
    for (let i = 0; i < liste.length; i++) {
      const f = liste[i];
      if (f.est_formation !== true) {
        let t = this.fiches.get(f);
        if (t === undefined) {
          t = JSON.stringify(f);
          this.fiches.set(f, t);
        }
        texte = texte === '' ? t : texte + ',' + t;
      }
      if (i % PAS_HORLOGE === PAS_HORLOGE - 1 && performance.now() - depuis > TRANCHE_MS) {
        await this.ceder();
        depuis = performance.now();
      }
    }
    return '[' + texte + ']';
  }
}
