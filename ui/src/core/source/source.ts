// The record source: the one way the screens, the dashboard counts and the CSV
// import reach business records. The local store implements it on this
// device; a secondary device will implement it over the principal's snapshot
// and its mutations. Failures come back as French messages, never as throws.
import type { Fiche, FicheEntree } from '../types-base';

export type ResultatLecture = { ok: true; fiches: readonly Fiche[] } | { ok: false; message: string };

export type ResultatEcriture =
  | { ok: true; fiche: Fiche; message?: string }
  /**
   * `refus`: the other side declined this record (a CSV import goes on);
   * `conflit`: the record changed elsewhere meanwhile and the change waits in
   * the conflict dialog; otherwise the write failed.
   */
  | { ok: false; message: string; refus?: boolean; conflit?: boolean };

export type ResultatSuppression = { ok: true; nombre: number; message?: string } | { ok: false; message: string };

/** Records per module id that are not training records. */
export type Comptages = Record<string, number>;

export type ResultatComptage = { ok: true; comptages: Comptages } | { ok: false; message: string };

export interface OptionsEcriture {
  /** Login identifier written in the journal. */
  utilisateur: string;
  /** Training records stay apart from real ones. */
  formation: boolean;
  /** Version the edit started from (a secondary device sends it; the local store stamps its own). */
  versionBase?: number;
  /**
   * The record as the edit found it: should the write meet a conflict, what
   * each side changed since is known (the list may hold a newer version by then).
   */
  ficheDepart?: Fiche;
  /** Listeners hear of this write too: it was made for another device (a change pulled from a phone). */
  annoncer?: boolean;
  /**
   * The op_uuid of a change pulled from another device: the store writes it
   * at most once, even when it is handed over again.
   */
  operationDistante?: string;
}

export interface OptionsSuppression {
  utilisateur: string;
  /** As for a write: listeners hear of it. */
  annoncer?: boolean;
  /** As for a write: a pulled deletion is applied once. */
  operationDistante?: string;
}

export interface SourceFiches {
  /**
   * Records of one module table and kind, newest change first. The list is
   * kept: the same array comes back until the table changes, so it may serve
   * as a cache key. Treat it as read-only.
   */
  lire(table: string, formation: boolean): Promise<ResultatLecture>;
  /** Creates or updates one record; ok with the record as stored. */
  ecrire(table: string, fiche: FicheEntree, options: OptionsEcriture): Promise<ResultatEcriture>;
  /** Deletes records by id; ok with the number of ids given. */
  supprimer(table: string, ids: readonly string[], options: OptionsSuppression): Promise<ResultatSuppression>;
  /**
   * Real records per module. `provisoire` may first hear a cheaper figure
   * (training records included) while the lists are still being read.
   */
  compter(provisoire?: (comptages: Comptages) => void): Promise<ResultatComptage>;
  /**
   * Hears of changes made elsewhere (another tab, a restore, a sync import,
   * a new snapshot), once the kept lists follow them. The writer of a change
   * through this source knows of it already and is not called, unless the
   * write asks for it (`annoncer`). Returns the
   * unsubscribe function.
   */
  abonner(ecouteur: (table: string) => void): () => void;
  /**
   * The mark of the table's content that `liste` (a list `lire` handed out)
   * holds exactly, or null: not the kept list any more, changed elsewhere
   * since, or unknown. The same mark found again by `marqueAvantLecture`,
   * even after a restart, means the same records. Sources that keep no such
   * mark leave both out.
   */
  marqueListe?(table: string, liste: readonly Fiche[]): string | null;
  /**
   * The table's mark as it stands in the store now, while its lists are
   * still to be read (what a screen kept at that mark may show meanwhile);
   * null once they are kept (they come at once) or when it has none.
   */
  marqueAvantLecture?(table: string): string | null;
  /**
   * Hears every slice of the table's whole read, the one under way (the
   * slices already in are handed over at once) or the next one: both kinds
   * of records, in no useful order, each record once unless the read starts
   * over. A screen prepares its list with them while the rest is read.
   * Nothing comes when the lists are kept already. Returns the unsubscribe
   * function. Sources that read no table in slices leave it out.
   */
  suivreLecture?(table: string, suivi: (tranche: readonly Fiche[]) => void): () => void;
}

export const texteErreur = (e: unknown): string => (e instanceof Error ? e.message : String(e));
