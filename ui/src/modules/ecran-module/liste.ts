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
 * from 0 without gaps. Each distinct value's sort key is worked out once
 * (`connues`: keys worked out beforehand), so the passes over the records
 * only look values up.
 */
function rangs(fiches: readonly Valeurs[], cle: string, genre: GenreTri, connues?: ReadonlyMap<unknown, CleTri>): Int32Array {
  const r = new Int32Array(fiches.length);
  // r[i]: first the index of the record's value among the distinct values, then its rank.
  const indices = new Map<unknown, number>();
  const valeurs: unknown[] = [];
  for (let i = 0; i < fiches.length; i++) {
    const v = fiches[i][cle];
    let k = indices.get(v);
    if (k === undefined) {
      k = valeurs.length;
      indices.set(v, k);
      valeurs.push(v);
    }
    r[i] = k;
  }
  const cles = valeurs.map((v) => connues?.get(v) ?? cleDeTri(v, genre));
  const parCle = cles.map((_, k) => k);
  const rangDeValeur = new Int32Array(valeurs.length);
  if (genre === 'nombre') {
    parCle.sort((a, b) => (cles[a] as number) - (cles[b] as number));
  } else {
    const comparer = genre === 'date' ? (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0) : COLLATION.compare;
    parCle.sort((a, b) => comparer(cles[a] as string, cles[b] as string));
  }
  // Values whose keys are equal (or, for texts, collate equal) share a rank.
  let courant = 0;
  for (let j = 0; j < parCle.length; j++) {
    if (j > 0) {
      const a = cles[parCle[j - 1]];
      const b = cles[parCle[j]];
      const egales = genre === 'texte' ? COLLATION.compare(a as string, b as string) === 0 : a === b;
      if (!egales) courant++;
    }
    rangDeValeur[parCle[j]] = courant;
  }
  for (let i = 0; i < r.length; i++) r[i] = rangDeValeur[r[i]];
  return r;
}

/**
 * Positions in rank order (`desc`: highest rank first), equal ranks in list
 * order: a counting sort, linear where a comparison sort of 20 000 records
 * would hold up the list's first paint.
 */
export function ordreParRangs(rangs: Int32Array, sens: Sens): Int32Array {
  const n = rangs.length;
  let max = -1;
  for (let i = 0; i < n; i++) if (rangs[i] > max) max = rangs[i];
  // cles[i]: the place of record i's rank in the order asked for.
  const cles = new Int32Array(n);
  if (sens === 'desc') for (let i = 0; i < n; i++) cles[i] = max - rangs[i];
  else cles.set(rangs);
  // debuts[k]: where the positions of key k start.
  const debuts = new Int32Array(max + 2);
  for (let i = 0; i < n; i++) debuts[cles[i] + 1]++;
  for (let k = 1; k < debuts.length; k++) debuts[k] += debuts[k - 1];
  const ordre = new Int32Array(n);
  for (let i = 0; i < n; i++) ordre[debuts[cles[i]]++] = i;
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

/**
 * Indicators on the displayed list, samples left out unless only samples are
 * displayed. `valeurs`: the same worked out beforehand (see `CumulIndicateurs`).
 */
export function indicateursAffiches(
  module: DefinitionModule,
  affichees: readonly Fiche[],
  devise: string,
  valeurs?: readonly number[],
): ValeurIndicateur[] {
  const calculer = () => {
    const reelles = affichees.filter((f) => f.est_exemple !== true);
    const base = reelles.length === 0 ? affichees : reelles;
    return module.indicateurs.map((ind) => ind.formule(base));
  };
  const calculees = valeurs ?? calculer();
  return module.indicateurs.map((ind, i) => {
    const valeur = calculees[i];
    const texte = ind.estMontant
      ? formaterMontant(valeur, devise)
      : `${Number.isFinite(valeur) ? valeur : 0}${ind.unite ? ` ${ind.unite}` : ''}`;
    return { libelle: libelleIndicateur(ind.libelle), valeur, texte, montant: ind.estMontant === true };
  });
}

/**
 * The indicators of a list fed slice by slice, as `indicateursAffiches`
 * works them out over the whole list: each slice's samples and other records
 * totalled apart. Only for modules whose formulas are all `cumulable`;
 * slices summed in another order than the list's may differ from a sum over
 * the list in the last bits of non-whole amounts, which the screen rounds away.
 */
export class CumulIndicateurs {
  private readonly reelles: number[];
  private readonly exemples: number[];
  private nombreReelles = 0;

  constructor(private readonly module: DefinitionModule) {
    this.reelles = module.indicateurs.map(() => 0);
    this.exemples = module.indicateurs.map(() => 0);
  }

  static possible(module: DefinitionModule): boolean {
    return module.indicateurs.every((ind) => ind.formule.cumulable === true);
  }

  ajouter(fiches: readonly Fiche[]): void {
    const reelles: Fiche[] = [];
    const exemples: Fiche[] = [];
    for (let i = 0; i < fiches.length; i++) (fiches[i].est_exemple === true ? exemples : reelles).push(fiches[i]);
    this.nombreReelles += reelles.length;
    this.module.indicateurs.forEach((ind, i) => {
      if (reelles.length > 0) this.reelles[i] += ind.formule(reelles);
      if (exemples.length > 0) this.exemples[i] += ind.formule(exemples);
    });
  }

  /** The values over every record fed, samples left out unless there are only samples. */
  valeurs(): number[] {
    return this.nombreReelles > 0 ? [...this.reelles] : [...this.exemples];
  }
}

export function texteCompte(affichees: readonly Fiche[], peutEcrire: boolean): string {
  return texteNombre(affichees.length, affichees.length > 0 && affichees.every((f) => f.est_exemple === true), peutEcrire);
}

/** The same from the number of records and whether every one is a sample. */
export function texteNombre(n: number, exemples: boolean, peutEcrire: boolean): string {
  let t = `${n} ${n > 1 ? 'éléments' : 'élément'}`;
  if (n > 0 && exemples) t += ' (exemples)';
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
