// The record source of this device: the Dexie store, with the lists of every
// module table kept in memory.
//
// A module table of 20 000 orders takes most of a second to read, so it is
// read whole once (one read fills both its lists, real and training) and then
// kept: a write through this source patches the lists with the record the
// store returns, a delete removes the ids. Writes made elsewhere reach the
// lists through Dexie's `storagemutated`: known record ids are fetched again
// by key, anything wider (a restore, a bulk import, a cleared table) drops the
// lists and the next reader reads the table again.
import Dexie, { type ObservabilitySet } from 'dexie';
import type { BaseLocale } from '../base-locale';
import type { Fiche, FicheEntree } from '../types-base';
import { MODULES, estTableModule } from '../modules/liste-modules';
import { nouvelUuid } from '../../platform/aleatoire';
import { ecrireJson, effacerCle, lireJson } from '../../platform/stockage-local';
import { assurerJeton, derniereEcriture, jetonTable } from '../jetons-tables';
import { appliquer, SeparationProgressive, type Changement, type Listes } from './listes';
import {
  texteErreur, type Comptages, type OptionsEcriture, type OptionsSuppression, type ResultatComptage, type ResultatEcriture, type ResultatLecture,
  type ResultatSuppression, type SourceFiches,
} from './source';

/**
 * Records per read request. Each request costs the store a round trip, and
 * fewer of them read 20 000 records sooner (measured: 5 000 about 0.1× of a
 * whole-table read faster than 2 000, 10 000 no faster); each slice's decoding
 * still stays short enough for the page to keep painting.
 */
const TRANCHE = 5000;

/** Web Storage key prefix of the cuts of each table's last whole read (`<prefix><database>.<table>`). */
export const CLE_BORNES = 'korvel.bornes-lecture.';
/** Cuts kept at most (a million records by slices of 5 000). */
const BORNES_MAX = 200;

/** Cuts read back from storage: strictly increasing ids, else none (a first read). */
export function bornesValides(v: unknown): string[] {
  if (!Array.isArray(v) || v.length > BORNES_MAX) return [];
  for (let i = 0; i < v.length; i++) {
    const b: unknown = v[i];
    if (typeof b !== 'string' || (i > 0 && !(v[i - 1] < b))) return [];
  }
  return v as string[];
}

/**
 * The cuts of a read, in key order: the last slice holds a fifth of the
 * others, and the slices before it `tranche` records each, counted back from
 * there (the first one takes what is left). What the page does with the last
 * slice comes after the store has read everything, so that slice is small.
 */
class ReleveBornes {
  private readonly tranches: (readonly Fiche[])[] = [];
  private nombre = 0;

  constructor(private readonly tranche: number) {}

  ajouter(fiches: readonly Fiche[]): void {
    if (fiches.length === 0) return;
    this.tranches.push(fiches);
    this.nombre += fiches.length;
  }

  bornes(): string[] {
    const positions: number[] = [];
    // A cut after `m` records: the key of record m - 1.
    for (let m = this.nombre - Math.ceil(this.tranche / 5); m >= 1 && positions.length < BORNES_MAX; m -= this.tranche) positions.push(m - 1);
    positions.reverse();
    const bornes: string[] = [];
    let debut = 0;
    let t = 0;
    for (const p of positions) {
      while (p >= debut + this.tranches[t].length) debut += this.tranches[t++].length;
      bornes.push(this.tranches[t][p - debut].id);
    }
    return bornes;
  }
}

/** A change to replay once the read under way ends; `relire`: ids written elsewhere, fetched again by key. */
type Correction = Changement | { relire: readonly string[] };

interface EtatTable {
  /** The kept lists; null until read, and after a change that needs the whole table again. */
  listes: Listes | null;
  /** The read (or the fetch by key) under way; everyone who needs the table waits for this one. */
  travail: Promise<void> | null;
  /** Bumped by changes the lists cannot follow: a read that overlapped one is not kept. */
  generation: number;
  /** Changes seen while `travail` runs. */
  corrections: Correction[];
  /** Who hears the slices of the whole read; `recues`: the slices of the read under way so far. */
  suivis: Set<(tranche: readonly Fiche[]) => void>;
  recues: (readonly Fiche[])[] | null;
  /** The table's mark the lists hold exactly (see `jetons-tables.ts`); null when unknown. */
  jeton: string | null;
}

/** A record id as the store takes it; empty counts as none. */
function texteOuRien(v: unknown): string | undefined {
  if (v === undefined || v === null || v === '') return undefined;
  return String(v);
}

/**
 * The record ids of a primary-key part of a Dexie change, or null when the
 * change covers a range (a cleared table, a bulk write). The part may have
 * come from another tab as a plain object, so the tree is walked by hand.
 */
export function idsDeLaPartie(noeud: unknown): string[] | null {
  const ids: string[] = [];
  const pile = [noeud];
  while (pile.length > 0) {
    const n = pile.pop() as { from?: unknown; to?: unknown; l?: unknown; r?: unknown } | null | undefined;
    if (!n || !('from' in n)) continue;
    if (typeof n.from !== 'string' || n.from !== n.to) return null;
    ids.push(n.from);
    pile.push(n.l, n.r);
  }
  return ids;
}

export class SourceLocale implements SourceFiches {
  private readonly tables = new Map<string, EtatTable>();
  private readonly ecouteurs = new Set<(table: string) => void>();
  /** Ids this source is writing, per table: Dexie reports these writes like any other. */
  private readonly enEcriture = new Map<string, Map<string, number>>();
  private readonly prefixe: string;
  private readonly surMutation = (parties: ObservabilitySet) => this.mutation(parties);

  /** `tranche`: records per read request (tests use small ones). */
  constructor(
    readonly base: BaseLocale,
    private readonly tranche = TRANCHE,
  ) {
    this.prefixe = `idb://${base.name}/`;
    Dexie.on('storagemutated', this.surMutation);
  }

  /** Stops following the store's changes (tests; the page's source lives as long as the page). */
  fermer(): void {
    Dexie.on.storagemutated.unsubscribe(this.surMutation);
  }

  async lire(table: string, formation: boolean): Promise<ResultatLecture> {
    if (!estTableModule(table)) return { ok: false, message: `Table de module inconnue\u00a0: ${table}` };
    try {
      const listes = await this.listes(table);
      return { ok: true, fiches: formation ? listes.formation : listes.reelles };
    } catch (e) {
      return { ok: false, message: `Lecture des données impossible\u00a0: ${texteErreur(e)}` };
    }
  }

  async ecrire(table: string, fiche: FicheEntree, options: OptionsEcriture): Promise<ResultatEcriture> {
    if (typeof fiche !== 'object' || fiche === null || Array.isArray(fiche)) {
      return { ok: false, message: 'Enregistrement non appliqué\u00a0: Fiche invalide.' };
    }
    // The id is drawn here rather than by the store, so that Dexie's report
    // of this very write is recognised as ours.
    const id = texteOuRien(fiche.id) ?? nouvelUuid();
    this.marquer(table, [id], 1);
    try {
      const stockee = await this.base.enregistrerFiche(
        table,
        { ...fiche, id },
        options.utilisateur,
        options.formation,
        options.operationDistante,
      );
      this.changer(table, { fiches: [stockee] });
      this.suivreJeton(table);
      if (options.annoncer) this.signaler(table);
      return { ok: true, fiche: stockee };
    } catch (e) {
      return { ok: false, message: `Enregistrement non appliqué\u00a0: ${texteErreur(e)}` };
    } finally {
      this.marquer(table, [id], -1);
    }
  }

  async supprimer(table: string, ids: readonly string[], options: OptionsSuppression): Promise<ResultatSuppression> {
    const cles = ids.map(String);
    this.marquer(table, cles, 1);
    try {
      const nombre = await this.base.supprimerFiches(table, cles, options.utilisateur, options.operationDistante);
      this.changer(table, { retires: cles });
      this.suivreJeton(table);
      if (options.annoncer) this.signaler(table);
      return { ok: true, nombre };
    } catch (e) {
      return { ok: false, message: `Suppression non appliquée\u00a0: ${texteErreur(e)}` };
    } finally {
      this.marquer(table, cles, -1);
    }
  }

  async compter(provisoire?: (comptages: Comptages) => void): Promise<ResultatComptage> {
    const parModule = (valeurs: readonly number[]) => Object.fromEntries(MODULES.map((m, i) => [m.id, valeurs[i]]));
    try {
      const connus = MODULES.map((m) => this.tables.get(m.table)?.listes?.reelles.length);
      // The first table still to read starts at once rather than after the
      // raw counts: a user who opens that module straight away waits less.
      const premiere = MODULES.find((_, i) => connus[i] === undefined);
      if (premiere) this.listes(premiere.table).catch(() => undefined);
      if (provisoire && connus.some((n) => n === undefined)) {
        // A raw count takes milliseconds where the read takes the better part
        // of a second; it counts training records too, until the lists come.
        provisoire(parModule(await Promise.all(MODULES.map((m, i) => connus[i] ?? this.base.table(m.table).count()))));
      }
      // One table after the other, in module order: a module opened meanwhile
      // starts its own read at once, and this one then waits for it.
      const comptes: number[] = [];
      for (const m of MODULES) comptes.push((await this.listes(m.table)).reelles.length);
      return { ok: true, comptages: parModule(comptes) };
    } catch (e) {
      return { ok: false, message: `Comptage des fiches impossible\u00a0: ${texteErreur(e)}` };
    }
  }

  abonner(ecouteur: (table: string) => void): () => void {
    this.ecouteurs.add(ecouteur);
    return () => void this.ecouteurs.delete(ecouteur);
  }

  marqueListe(table: string, liste: readonly Fiche[]): string | null {
    const e = this.tables.get(table);
    if (!e?.listes || e.travail || e.jeton === null || (liste !== e.listes.reelles && liste !== e.listes.formation)) return null;
    return jetonTable(this.base.name, table) === e.jeton ? e.jeton : null;
  }

  marqueAvantLecture(table: string): string | null {
    const e = this.tables.get(table);
    if (!estTableModule(table) || (e?.listes && !e.travail)) return null;
    return jetonTable(this.base.name, table);
  }

  suivreLecture(table: string, suivi: (tranche: readonly Fiche[]) => void): () => void {
    const e = this.etat(table);
    if (e.listes && !e.travail) return () => undefined;
    e.suivis.add(suivi);
    for (const tranche of e.recues ?? []) suivi(tranche);
    return () => void e.suivis.delete(suivi);
  }

  // ——— Kept lists ———

  private etat(table: string): EtatTable {
    let e = this.tables.get(table);
    if (!e) {
      e = { listes: null, travail: null, generation: 0, corrections: [], suivis: new Set(), recues: null, jeton: null };
      this.tables.set(table, e);
    }
    return e;
  }

  /**
   * The table's lists: kept ones at once, else after the one read under way
   * (or the fetch by key of records changed elsewhere, so a count that
   * follows a change sees it).
   */
  private async listes(table: string): Promise<Listes> {
    const e = this.etat(table);
    for (;;) {
      if (e.travail) await e.travail;
      else if (e.listes) return e.listes;
      else this.lancer(table, e, null);
    }
  }

  /**
   * Reads the whole table (`depart` null) or fetches again the ids written
   * elsewhere on top of `depart`; then replays the changes seen meanwhile.
   */
  private lancer(table: string, e: EtatTable, depart: Listes | null): void {
    const generation = e.generation;
    const travail = (async () => {
      let listes = depart;
      // Taken before the read's transaction: a write that moves it later may or may not be in the read.
      const jeton = depart ? null : assurerJeton(this.base.name, table);
      if (!listes) {
        e.corrections = [];
        // Split and sorted slice by slice while the store reads on; the end only merges.
        const separation = new SeparationProgressive();
        e.recues = [];
        try {
          await this.lireTable(table, () => e.generation !== generation, (tranche) => {
            separation.ajouter(tranche);
            e.recues?.push(tranche);
            for (const suivi of [...e.suivis]) {
              try {
                suivi(tranche);
              } catch {
                // a follower's fault leaves the read whole
              }
            }
          });
        } finally {
          e.recues = null;
        }
        if (e.generation !== generation) return;
        listes = separation.fin();
      }
      const fin = await this.rejouer(table, e, listes, generation);
      if (fin && e.generation === generation) {
        e.listes = fin;
        // Nothing written since the mark was taken: the lists hold the table as it stands at that mark.
        e.jeton = jeton !== null && jetonTable(this.base.name, table) === jeton ? jeton : null;
      }
    })()
      .catch((erreur: unknown) => {
        // A failed read reaches whoever waits for it; a failed fetch by key
        // leaves lists that may be wrong, so they go and the next reader reads.
        if (!depart) throw erreur;
        e.generation++;
        e.listes = null;
        e.corrections = [];
      })
      .finally(() => {
        if (e.travail === travail) e.travail = null;
        if (depart) this.signaler(table);
      });
    e.travail = travail;
  }

  /**
   * Hands every record of a table to `recue`, in key order, by slices; stops
   * early once `abandon()` holds. A table read before is cut where its last
   * read was cut (`ReleveBornes`), and all those slices are asked at once
   * in one transaction: the store reads on without waiting for the page,
   * which works on each slice as it comes. The bounds only place the cuts:
   * stale ones (records added or deleted since) make the slices uneven, never
   * the read wrong. The last range is capped; past it, and on a first read,
   * each slice starts past the last key of the one before and is asked as
   * soon as that one arrives, before the page works on it. A save made
   * meanwhile waits for the bounded slices, or for one chained slice.
   */
  private async lireTable(table: string, abandon: () => boolean, recue: (tranche: readonly Fiche[]) => void): Promise<void> {
    const t = this.base.table<Fiche, string>(table);
    const cle = `${CLE_BORNES}${this.base.name}.${table}`;
    const bornes = bornesValides(lireJson(cle));
    const releve = new ReleveBornes(this.tranche);
    const recevoir = (fiches: readonly Fiche[]) => {
      releve.ajouter(fiches);
      recue(fiches);
    };
    let suite: string | undefined;
    if (bornes.length > 0) {
      const plafond = 2 * this.tranche;
      const demandes = await new Promise<Promise<Fiche[]>[]>((ok, ko) => {
        this.base
          .transaction('r', t, () => {
            const ps = bornes.map((b, i) => (i === 0 ? t.where(':id').belowOrEqual(b) : t.where(':id').between(bornes[i - 1], b, false, true)).toArray());
            ps.push(t.where(':id').above(bornes[bornes.length - 1]).limit(plafond).toArray());
            // Left unread when the read stops early: their failure then has no one to reach.
            for (const p of ps) p.catch(() => undefined);
            ok(ps);
            return Promise.all(ps);
          })
          .catch(ko);
      });
      let derniere: Fiche[] = [];
      for (const p of demandes) {
        derniere = await p;
        if (abandon()) return;
        recevoir(derniere);
      }
      if (derniere.length === plafond) suite = derniere[plafond - 1].id;
      else return this.retenirBornes(cle, bornes, releve);
    }
    const demander = (apres: string | undefined) => {
      const p = (apres === undefined ? t.toCollection() : t.where(':id').above(apres)).limit(this.tranche).toArray();
      p.catch(() => undefined);
      return p;
    };
    let suivante = demander(suite);
    for (;;) {
      const fiches = await suivante;
      if (abandon()) return;
      const complete = fiches.length === this.tranche;
      if (complete) suivante = demander(fiches[fiches.length - 1].id);
      recevoir(fiches);
      if (!complete) return this.retenirBornes(cle, bornes, releve);
    }
  }

  /** Keeps the cuts of a whole read for the next one (when they moved). */
  private retenirBornes(cle: string, avant: readonly string[], releve: ReleveBornes): void {
    const bornes = releve.bornes();
    if (bornes.length !== avant.length || bornes.some((b, i) => b !== avant[i])) {
      if (bornes.length === 0) effacerCle(cle);
      else ecrireJson(cle, bornes);
    }
  }

  /** Applies the corrections in order; ids written elsewhere are fetched by key first. Null when overtaken. */
  private async rejouer(table: string, e: EtatTable, listes: Listes, generation: number): Promise<Listes | null> {
    const lues = new Map<string, Fiche | undefined>();
    for (;;) {
      const manquantes = new Set<string>();
      for (const c of e.corrections) if ('relire' in c) for (const id of c.relire) if (!lues.has(id)) manquantes.add(id);
      if (manquantes.size === 0) break;
      const ids = [...manquantes];
      const fiches = await this.base.table<Fiche, string>(table).bulkGet(ids);
      if (e.generation !== generation) return null;
      ids.forEach((id, i) => lues.set(id, fiches[i]));
    }
    // No wait from here on: nothing can slip in between the replay and keeping its result.
    let r = listes;
    for (const c of e.corrections) {
      if (!('relire' in c)) {
        r = appliquer(r, c);
        continue;
      }
      r = appliquer(r, { retires: c.relire.filter((id) => !lues.get(id)) });
      r = appliquer(r, { fiches: c.relire.flatMap((id) => lues.get(id) ?? []) });
    }
    e.corrections = [];
    return r;
  }

  /** A change this source made: the lists follow at once, and again at the end of a read under way. */
  private changer(table: string, changement: Changement): void {
    const e = this.tables.get(table);
    if (!e) return;
    if (e.travail) e.corrections.push(changement);
    if (e.listes) e.listes = appliquer(e.listes, changement);
  }

  /**
   * After a write here, patched into the lists: they hold the mark the write
   * left when it was the only write since their own mark (the write's mark
   * came right after theirs, and nothing has moved it since).
   */
  private suivreJeton(table: string): void {
    const e = this.tables.get(table);
    if (!e || e.jeton === null) return;
    const m = derniereEcriture(this.base.name, table);
    const suit = !e.travail && m !== undefined && m.avant === e.jeton && m.apres !== null && jetonTable(this.base.name, table) === m.apres;
    e.jeton = suit ? m.apres : null;
  }

  private marquer(table: string, ids: readonly string[], sens: 1 | -1): void {
    let parId = this.enEcriture.get(table);
    if (!parId) this.enEcriture.set(table, (parId = new Map()));
    for (const id of ids) {
      const n = (parId.get(id) ?? 0) + sens;
      if (n > 0) parId.set(id, n);
      else parId.delete(id);
    }
  }

  // ——— Changes made elsewhere ———

  private mutation(parties: ObservabilitySet): void {
    if ('all' in parties) {
      for (const m of MODULES) this.invalider(m.table);
      return;
    }
    for (const [partie, arbre] of Object.entries(parties)) {
      if (!partie.startsWith(this.prefixe)) continue;
      const reste = partie.slice(this.prefixe.length);
      // The primary-key part, `<table>/`, names the records; index parts add nothing.
      if (!reste.endsWith('/') || reste.indexOf('/') !== reste.length - 1) continue;
      const table = reste.slice(0, -1);
      if (!estTableModule(table)) continue;
      const ids = idsDeLaPartie(arbre);
      if (ids === null) {
        this.invalider(table);
        continue;
      }
      const propres = this.enEcriture.get(table);
      const ailleurs = ids.filter((id) => !propres?.has(id));
      if (ailleurs.length > 0) this.relire(table, ailleurs);
    }
  }

  private relire(table: string, ids: readonly string[]): void {
    const e = this.tables.get(table);
    if (e) e.jeton = null;
    if (e?.travail) {
      e.corrections.push({ relire: ids });
    } else if (e?.listes) {
      e.corrections = [{ relire: ids }];
      this.lancer(table, e, e.listes);
    } else {
      this.signaler(table);
    }
  }

  private invalider(table: string): void {
    const e = this.etat(table);
    e.generation++;
    e.listes = null;
    e.corrections = [];
    e.jeton = null;
    this.signaler(table);
  }

  private signaler(table: string): void {
    for (const ecouteur of [...this.ecouteurs]) {
      try {
        ecouteur(table);
      } catch {
        // one listener's fault stops neither the others nor the store
      }
    }
  }
}

const sources = new WeakMap<BaseLocale, SourceLocale>();

/** The one source of a database, shared by the controller and the screens so they share its lists. */
export function sourceLocale(base: BaseLocale): SourceLocale {
  let s = sources.get(base);
  if (!s) sources.set(base, (s = new SourceLocale(base)));
  return s;
}
