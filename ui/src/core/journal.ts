import type { BaseLocale } from './base-locale';
import type { EntreeJournal } from './types-base';
import { sha256Hex } from '../platform/sha256';
import { nouvelUuid } from '../platform/aleatoire';

// Append-only audit journal chained by SHA-256. The chain order is the order of
// `horodatage`, so appends keep it strictly increasing (see horodatageSuivant).

/** Every action code written anywhere in the application. */
export const ACTIONS_JOURNAL = [
  'INITIALISATION',
  'CREATION',
  'MODIFICATION',
  'SUPPRESSION_GROUPEE',
  'SYNC_TOMBSTONES',
  'GENERATION_EXEMPLES',
  'EFFACEMENT_EXEMPLES',
  'RESTAURATION_SAUVEGARDE',
  'CONFLIT_RESOLU_LOCAL',
  'CONFLIT_RESOLU_DISTANT',
  'CONFLIT_RESOLU_FUSION',
  'CONFLIT_RESOLU_ABANDON',
  'MAJ_PARAMETRES',
  'DEMARRAGE_WIFI_LOCAL',
  'ARRET_WIFI_LOCAL',
  'AJOUT_COLLABORATEUR',
  'REVOCATION_COLLAB',
  'REACTIVATION_COLLAB',
  'REVOCATION_APPAREIL_WIFI',
  'INVITATION_VALIDEE',
  'ECHEC_CONNEXION',
  'IMPORT_PAQUET_SYNC',
] as const;

export type ActionJournal = (typeof ACTIONS_JOURNAL)[number];

export const HASH_INITIAL = '0'.repeat(64);

export const NB_JOURNAL_ECRAN = 80;

type ChampsChaines = Pick<
  EntreeJournal,
  'hash_precedent' | 'horodatage' | 'utilisateur' | 'action' | 'cible' | 'details'
>;

/** The hashed text: six values joined with "|", no escaping. */
export function texteChaine(e: ChampsChaines): string {
  return [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|');
}

/**
 * Time of a new entry: the clock, unless it is not after the latest entry
 * (same millisecond, or clock set back), then the latest + 1 ms. Reading in
 * `horodatage` order then always gives the order of appending.
 */
export function horodatageSuivant(dernier: string | undefined, maintenantMs: number): string {
  const precedent = dernier === undefined ? Number.NaN : Date.parse(dernier);
  const ms = Number.isFinite(precedent) && precedent >= maintenantMs ? precedent + 1 : maintenantMs;
  return new Date(ms).toISOString();
}

export interface DonneesEntree {
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
}

/** Builds the entry that follows `precedent` (pure; the store adds it). */
export function construireEntree(
  precedent: Pick<EntreeJournal, 'hash_courant' | 'horodatage'> | undefined,
  donnees: DonneesEntree,
  maintenantMs: number,
  id: string = nouvelUuid(),
): EntreeJournal {
  const base = {
    hash_precedent: precedent?.hash_courant ?? HASH_INITIAL,
    horodatage: horodatageSuivant(precedent?.horodatage, maintenantMs),
    utilisateur: String(donnees.utilisateur ?? ''),
    action: String(donnees.action ?? ''),
    cible: String(donnees.cible ?? ''),
    details: String(donnees.details ?? ''),
  };
  return { id, ...base, hash_courant: sha256Hex(texteChaine(base)) };
}

/** Latest entry (greatest horodatage), or undefined on an empty journal. */
export function dernierJournal(base: BaseLocale): Promise<EntreeJournal | undefined> {
  return base.journal.orderBy('horodatage').last();
}

/**
 * Adds the entry that follows `dernier`. Only inside a read-write transaction
 * on `journal` in which `dernier` was read; record writes use it to issue the
 * journal read together with their own reads.
 */
export async function ajouterApres(
  base: BaseLocale,
  dernier: EntreeJournal | undefined,
  donnees: DonneesEntree,
): Promise<EntreeJournal> {
  const entree = construireEntree(dernier, donnees, Date.now());
  await base.journal.add(entree);
  return entree;
}

/**
 * Appends one entry. The read of the latest entry and the add share one
 * read-write transaction (the caller's when there is one), so two appends
 * never take the same predecessor.
 */
export function journaliser(
  base: BaseLocale,
  utilisateur: string,
  action: ActionJournal,
  cible: string,
  details: string,
): Promise<EntreeJournal> {
  return base.transaction('rw', base.journal, async () =>
    ajouterApres(base, await dernierJournal(base), { utilisateur, action, cible, details }),
  );
}

export interface ResultatVerification {
  intact: boolean;
  total: number;
  /** Position (0 = oldest) of the first broken entry, only when not intact. */
  anomalieIndex?: number;
}

/** Checks the chain of entries given oldest first; stops at the first broken link. */
export function verifierChaine(entrees: readonly EntreeJournal[]): ResultatVerification {
  let attendu = HASH_INITIAL;
  for (let i = 0; i < entrees.length; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu || sha256Hex(texteChaine(e)) !== e.hash_courant) {
      return { intact: false, total: entrees.length, anomalieIndex: i };
    }
    attendu = e.hash_courant;
  }
  return { intact: true, total: entrees.length };
}

export async function verifierJournal(base: BaseLocale): Promise<ResultatVerification> {
  return verifierChaine(await base.journal.orderBy('horodatage').toArray());
}

/** The latest `max` entries, newest first. */
export async function lireJournalRecent(base: BaseLocale, max: number = NB_JOURNAL_ECRAN): Promise<EntreeJournal[]> {
  const n = Math.floor(max);
  if (!Number.isFinite(n) || n < 1) return [];
  return base.journal.orderBy('horodatage').reverse().limit(n).toArray();
}
