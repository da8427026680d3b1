// The displayed list of a module: search with accents folded, status filter,
// stable sorts, indicators and heading counts. Sort orders are computed once
// per column and load, so typing and re-sorting stay quick on large lists.
import type { DefinitionChamp, DefinitionModule, Valeurs } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { nombre } from '../../core/modules/formules';
import { estMontantAffiche, formaterMontant } from '../../core/montants';
import { cleTriDate } from '../champs/dates';

export type Sens = 'asc' | 'desc';

export function normaliserRecherche(texte: string): string {
  return texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

function texteDeValeur(v: unknown): string {
  if (v === undefined || v === null) return '';
  if (typeof v === 'object') return JSON.stringify(v);
  return String(v);
}

/** Every property value of a record, joined by spaces and normalised for search. */
export function texteRecherche(fiche: Valeurs): string {
  return normaliserRecherche(Object.values(fiche).map(texteDeValeur).join(' '));
}

// Newest change first: the order of the lists the record source keeps, which
// every sort keeps for equal values.
export { trierParModification } from '../../core/source/listes';

export type GenreTri = 'nombre' | 'date' | 'texte';

export function genreTri(champ: DefinitionChamp | undefined): GenreTri {
  if (!champ) return 'texte';
  if (estMontantAffiche(champ.cle, champ.type) || champ.type === 'entier' || champ.type === 'decimal') return 'nombre';
  if (champ.type === 'date') return 'date';
  return 'texte';
}

/** How a module's list sorts by `colonne`. */
export function genreColonne(module: DefinitionModule, colonne: string): GenreTri {
  return genreTri(module.champs.find((c) => c.cle === colonne));
}

const COLLATION = new Intl.Collator('fr');

/** What a value sorts by in a column of this kind. */
export type CleTri = number | string;

export function cleDeTri(v: unknown, genre: GenreTri): CleTri {
  return genre === 'nombre' ? nombre(v) : genre === 'date' ? cleTriDate(v) : texteDeValeur(v);
}

/**
 * Rank of each record for one column: equal values share a rank, ranks run
 * from 0 without gaps. `connues`: sort keys of values worked out beforehand.
 */
function rangs(fiches: readonly Valeurs[], cle: string, genre: GenreTri, connues?: ReadonlyMap<unknown, CleTri>): Int32Array {
  const r = new Int32Array(fiches.length);
  const cleDe = (f: Valeurs) => {
    const v = f[cle];
    const k = connues?.get(v);
    return k !== undefined ? k : cleDeTri(v, genre);
  };
  if (genre === 'nombre') {
    const cles = fiches.map(cleDe) as number[];
    const distinctes = [...new Set(cles)].sort((a, b) => a - b);
    const rang = new Map(distinctes.map((v, i) => [v, i]));
    cles.forEach((v, i) => (r[i] = rang.get(v)!));
    return r;
  }
  const cles = fiches.map(cleDe) as string[];
  const distinctes = [...new Set(cles)].sort(
    genre === 'date' ? (a, b) => (a < b ? -1 : a > b ? 1 : 0) : COLLATION.compare,
  );
  // Texts that collate equal (differing only where the collation ignores) share a rank.
  const rang = new Map<string, number>();
  let courant = 0;
  distinctes.forEach((v, i) => {
    if (i > 0 && (genre === 'date' || COLLATION.compare(distinctes[i - 1], v) !== 0)) courant++;
    rang.set(v, courant);
  });
  cles.forEach((v, i) => (r[i] = rang.get(v)!));
  return r;
}

/**
 * Positions in rank order (`desc`: highest rank first), equal ranks in list
 * order: a counting sort, linear where a comparison sort of 20 000 records
 * would hold up the list's first paint.
 */
export function ordreParRangs(rangs: Int32Array, sens: Sens): Int32Array {
  let max = -1;
  for (const v of rangs) if (v > max) max = v;
  const cle = (v: number) => (sens === 'desc' ? max - v : v);
  // debuts[k]: where the positions of key k start.
  const debuts = new Int32Array(max + 2);
  for (const v of rangs) debuts[cle(v) + 1]++;
  for (let k = 1; k < debuts.length; k++) debuts[k] += debuts[k - 1];
  const ordre = new Int32Array(rangs.length);
  for (let i = 0; i < rangs.length; i++) ordre[debuts[cle(rangs[i])]++] = i;
  return ordre;
}

export interface CritereListe {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: Sens;
}

/**
 * Loaded records with what the list derives from them, built once per load.
 * Search texts and sort orders are computed on first use and kept.
 */
export class IndexListe {
  private textes: string[] | undefined;
  private ordres = new Map<string, Int32Array>();
  private rangsParCle = new Map<string, Int32Array>();
  private clesConnues = new Map<string, ReadonlyMap<unknown, CleTri>>();
  /** The last list shown, handed back as the same array while the criteria stay (what the tables measure is kept per array). */
  private derniere: { cle: string; fiches: readonly Fiche[] } | undefined;

  constructor(
    readonly module: DefinitionModule,
    readonly fiches: readonly Fiche[],
  ) {}

  private texte(i: number): string {
    this.textes ??= this.fiches.map(texteRecherche);
    return this.textes[i];
  }

  /** Sort keys of a column's values worked out beforehand (while the list was read): its first sort only looks them up. */
  amorcer(colonne: string, cles: ReadonlyMap<unknown, CleTri>): void {
    this.clesConnues.set(colonne, cles);
  }

  ordre(colonne: string, sens: Sens): Int32Array {
    const cle = `${colonne}|${sens}`;
    const connu = this.ordres.get(cle);
    if (connu) return connu;
    let r = this.rangsParCle.get(colonne);
    if (!r) {
      r = rangs(this.fiches, colonne, genreColonne(this.module, colonne), this.clesConnues.get(colonne));
      this.rangsParCle.set(colonne, r);
    }
    const ordre = ordreParRangs(r, sens);
    this.ordres.set(cle, ordre);
    return ordre;
  }

  affichees(c: CritereListe): readonly Fiche[] {
    const cle = JSON.stringify([c.recherche, c.filtreStatut, c.triColonne, c.triSens]);
    if (this.derniere?.cle === cle) return this.derniere.fiches;
    const aStatut = this.module.champs.some((ch) => ch.cle === 'statut' && ch.type === 'statut');
    const filtre = aStatut && c.filtreStatut && c.filtreStatut !== 'TOUS' ? c.filtreStatut : null;
    const recherche = normaliserRecherche(c.recherche);
    const positions: Iterable<number> = c.triColonne ? this.ordre(c.triColonne, c.triSens) : this.fiches.keys();
    const resultat: Fiche[] = [];
    for (const i of positions) {
      const f = this.fiches[i];
      if (filtre !== null && f.statut !== filtre) continue;
      if (recherche && !this.texte(i).includes(recherche)) continue;
      resultat.push(f);
    }
    this.derniere = { cle, fiches: resultat };
    return resultat;
  }
}

export interface ValeurIndicateur {
  libelle: string;
  valeur: number;
  texte: string;
  montant: boolean;
}

/**
 * An indicator label as shown: a word said twice in a row is said once
 * ("Total total commande" → "Total commande"), as labels are built by
 * prefixing a word to a field label that may already start with it.
 */
export function libelleIndicateur(libelle: string): string {
  return libelle.replace(/(^|\s)(\p{L}+)\s+\2(?=\s|$)/giu, '$1$2');
}

/** Indicators on the displayed list, samples left out unless only samples are displayed. */
export function indicateursAffiches(module: DefinitionModule, affichees: readonly Fiche[], devise: string): ValeurIndicateur[] {
  const reelles = affichees.filter((f) => f.est_exemple !== true);
  const base = reelles.length === 0 ? affichees : reelles;
  return module.indicateurs.map((ind) => {
    const valeur = ind.formule(base);
    const texte = ind.estMontant
      ? formaterMontant(valeur, devise)
      : `${Number.isFinite(valeur) ? valeur : 0}${ind.unite ? ` ${ind.unite}` : ''}`;
    return { libelle: libelleIndicateur(ind.libelle), valeur, texte, montant: ind.estMontant === true };
  });
}

export function texteCompte(affichees: readonly Fiche[], peutEcrire: boolean): string {
  const n = affichees.length;
  let t = `${n} ${n > 1 ? 'éléments' : 'élément'}`;
  if (n > 0 && affichees.every((f) => f.est_exemple === true)) t += ' (exemples)';
  if (!peutEcrire) t += ' · Lecture seule';
  return t;
}

// One index per list the source handed out: its lists are new arrays whenever
// they change, so an unchanged list keeps its search texts and sort orders.
const index = new WeakMap<readonly Fiche[], IndexListe>();

/** The search and sort index of a list of records, built once per list. */
export function indexDe(module: DefinitionModule, fiches: readonly Fiche[]): IndexListe {
  let i = index.get(fiches);
  if (!i || i.module !== module) index.set(fiches, (i = new IndexListe(module, fiches)));
  return i;
}
