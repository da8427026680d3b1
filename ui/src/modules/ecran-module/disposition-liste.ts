// How the module tables fit their width: column widths from the content, the
// folded wide table of medium windows (the record's name under its number,
// the columns that do not fit left out) and order numbers wrapped at their
// hyphens instead of cut. Pure: the tables measure, this decides.
import type { DefinitionChamp, DefinitionModule, Valeurs } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { estMontantAffiche } from '../../core/montants';
import { champDe, CLES_NOM, texteCellule } from './presentation-liste';

const TYPES_MESURES = new Set(['date', 'montant', 'calcule', 'entier', 'decimal', 'statut']);

export const LARGEUR_SELECTION = 44;
export const LARGEUR_ACTIONS = 128;
/** Horizontal padding and border of a wide-table cell, in px. */
export const MARGE_CELLULE = 28;
/** The same in the folded table, whose cells keep 6 px on each side. */
export const MARGE_CELLULE_PLIEE = 14;
/** Width a folded first column asks for before its numbers wrap at their hyphens. */
const PREMIERE_PLIEE_CH = 14;
/** Room a text column keeps at least; below it the column folds or is left out. */
export const LARGEUR_TEXTE_MIN = 140;

export interface LargeurColonne {
  cle: string;
  /** Width in `ch` for columns sized from their content; null for text that takes the rest. */
  ch: number | null;
  montant: boolean;
}

function largeurCaractere(c: string): number {
  if (/[0-9]/.test(c)) return 1;
  if (c === '\u202f') return 0.3;
  if (/[\s/.,:;'’|-]/.test(c)) return 0.55;
  if (/\p{Lu}/u.test(c)) return 1.2;
  return 0.95;
}

// A whole list's columns are measured when it opens (20 000 orders are a
// quarter of a million characters): each character's class is found once.
const LARGEURS_ASCII = Float64Array.from({ length: 128 }, (_, i) => largeurCaractere(String.fromCharCode(i)));
const largeursAutres = new Map<number, number>();

function largeurPoint(point: number): number {
  if (point < 128) return LARGEURS_ASCII[point];
  let largeur = largeursAutres.get(point);
  if (largeur === undefined) largeursAutres.set(point, (largeur = largeurCaractere(String.fromCodePoint(point))));
  return largeur;
}

/** Rough width of a text in `ch` (the width of a digit): spaces and signs are narrow, capitals wide. */
export function largeurEnCh(texte: string): number {
  let l = 0;
  for (let i = 0; i < texte.length; i++) {
    // One character, even where it takes two code units.
    const point = texte.codePointAt(i)!;
    if (point > 0xffff) i++;
    l += largeurPoint(point);
  }
  return l;
}

/**
 * A text with every digit as '0': digits all take the same width, so texts
 * of one shape measure and wrap alike. Order numbers (`CMD-2026-0417`) are
 * unique but come in a handful of shapes: each shape is measured once, and
 * the work per record is one native pass instead of a loop per character.
 */
export function formeLargeur(texte: string): string {
  return texte.replace(CHIFFRES, '0');
}
const CHIFFRES = /[0-9]/g;

// The loops below run over every record of a list being read: they stay
// this small so that the engine compiles them quickly, and the work per
// distinct value is done by the caller, over the few values they return.

/** Appends to `nouvelles` the values of `cle` that `vues` has not met yet, and adds them to it. */
export function valeursNouvelles(fiches: readonly Valeurs[], cle: string, vues: Set<unknown>, nouvelles: unknown[]): void {
  for (let i = 0; i < fiches.length; i++) {
    const v = fiches[i][cle];
    if (vues.has(v)) continue;
    vues.add(v);
    nouvelles.push(v);
  }
}

/** One measured column while records come in: its longest value so far, each repeated value measured once. */
interface ColonneEnCours {
  cle: string;
  champ: DefinitionChamp | undefined;
  montant: boolean;
  mesuree: boolean;
  plusLong: number;
  vues: Set<unknown>;
}

/**
 * Column widths from the content, fed slice by slice (a list being read) or
 * at once (`largeursColonnes`): numbers, dates, amounts, statuses and the
 * reference column get the width of their longest value (and of their
 * header's longest word), so they are never cut; text columns share the rest.
 */
export class LargeursProgressives {
  private readonly colonnes: ColonneEnCours[];
  private exemple = false;
  /** The first column, measured by shape; fed here unless the caller feeds it. */
  private readonly premieres: PremieresMesurees;
  private readonly premieresPropres: boolean;

  constructor(
    module: DefinitionModule,
    private readonly devise: string,
    /** First-column values measured by the caller (who then feeds them), so they are not measured twice. */
    premieres?: PremieresMesurees,
  ) {
    this.premieres = premieres ?? new PremieresMesurees();
    this.premieresPropres = premieres === undefined;
    this.colonnes = module.colonnes.slice(0, 6).map((cle, j) => {
      const champ = champDe(module, cle);
      const montant = champ ? estMontantAffiche(champ.cle, champ.type) : false;
      const mesuree = j === 0 || (champ !== undefined && TYPES_MESURES.has(champ.type));
      return { cle, champ, montant, mesuree, plusLong: 0, vues: new Set() };
    });
  }

  ajouter(fiches: readonly Fiche[]): void {
    const premiere = this.colonnes[0];
    if (premiere && this.premieresPropres) {
      for (let i = 0; i < fiches.length; i++)
        this.premieres.ajouter(texteCellule(premiere.champ, fiches[i][premiere.cle], this.devise), 0);
    }
    // Dates, amounts and statuses repeat: each value is formatted and measured
    // once. The first column's values are unique: their shapes repeat.
    for (let j = 1; j < this.colonnes.length; j++) {
      const c = this.colonnes[j];
      if (!c.mesuree) continue;
      const nouvelles: unknown[] = [];
      valeursNouvelles(fiches, c.cle, c.vues, nouvelles);
      let plusLong = c.plusLong;
      for (const v of nouvelles) plusLong = Math.max(plusLong, largeurEnCh(texteCellule(c.champ, v, this.devise)));
      c.plusLong = plusLong;
    }
    if (!this.exemple) this.exemple = fiches.some((f) => f.est_exemple === true);
  }

  largeurs(): LargeurColonne[] {
    return this.colonnes.map(({ cle, champ, montant, mesuree, plusLong: mesure }, j) => {
      if (!mesuree) return { cle, ch: null, montant };
      const plusLong = j === 0 ? this.premieres.plusLongTexte : mesure;
      // The sort mark " [A-Z]" is a word of its own and may wrap under the label.
      const motEntete = Math.max(...(champ?.libelle ?? cle).split(/\s+/).map(largeurEnCh), largeurEnCh('[A-Z]'));
      // Bold amounts and the status badge's text are a little wider.
      const facteur = champ?.type === 'statut' ? 1.05 : montant ? 1.06 : 1;
      const badge = champ?.type === 'statut' ? 3 : j === 0 && this.exemple ? 9 : 0;
      return { cle, ch: Math.ceil(Math.max(plusLong * facteur + badge, motEntete * 1.05, 4) * 2) / 2, montant };
    });
  }
}

/** Column widths of a whole list at once (see `LargeursProgressives`). */
export function largeursColonnes(module: DefinitionModule, fiches: readonly Fiche[], devise: string): LargeurColonne[] {
  const l = new LargeursProgressives(module, devise);
  l.ajouter(fiches);
  return l.largeurs();
}

/** A first-column value: its text and the room (in `ch`) a badge takes before it. */
export interface ValeurPremiere {
  texte: string;
  badgeCh: number;
}

/**
 * The first column's values as the plans read them: each value's pieces (see
 * `morceauxNumero`) measured once per shape (see `formeLargeur`) and badge,
 * in one pass over its characters, so that 20 000 numbers take a few
 * milliseconds to plan rather than a few hundred.
 */
export class PremieresMesurees {
  /** Widths of the pieces, every shape's one after the other. */
  private readonly morceaux: number[] = [];
  /** Per shape: where its pieces end in `morceaux`, its badge, the sum of its pieces. */
  private readonly fins: number[] = [];
  private readonly badges: number[] = [];
  private readonly totaux: number[] = [];
  /** Shapes met, per badge width. */
  private readonly formes = new Map<number, Set<string>>();
  private nombre = 0;
  /** The widest unbreakable piece with its badge; 0 when there is none. */
  plusLongMorceau = 0;
  /** The widest value, its badge left out (its width in `ch`, as `largeurEnCh` gives it); 0 when there is none. */
  plusLongTexte = 0;

  /** Values measured (repeated shapes included). */
  get taille(): number {
    return this.nombre;
  }

  ajouter(texte: string, badgeCh: number): void {
    this.nombre++;
    const forme = formeLargeur(texte);
    let vues = this.formes.get(badgeCh);
    if (!vues) this.formes.set(badgeCh, (vues = new Set()));
    if (vues.has(forme)) return;
    vues.add(forme);
    this.mesurer(forme, badgeCh);
  }

  /** A new shape: its pieces measured in one pass over its characters. */
  private mesurer(forme: string, badgeCh: number): void {
    let morceau = 0;
    let total = 0;
    let plusLong = 0;
    let ouvert = false;
    for (let i = 0; i < forme.length; i++) {
      const point = forme.codePointAt(i)!;
      if (point > 0xffff) i++;
      morceau += largeurPoint(point);
      ouvert = true;
      if (point === 0x2d) {
        this.morceaux.push(morceau);
        total += morceau;
        plusLong = Math.max(plusLong, morceau);
        morceau = 0;
        ouvert = false;
      }
    }
    if (ouvert) {
      this.morceaux.push(morceau);
      total += morceau;
      plusLong = Math.max(plusLong, morceau);
    }
    this.fins.push(this.morceaux.length);
    this.badges.push(badgeCh);
    this.totaux.push(total);
    this.plusLongMorceau = Math.max(this.plusLongMorceau, badgeCh + plusLong);
    this.plusLongTexte = Math.max(this.plusLongTexte, total);
  }

  /** Its shapes per badge width and its count of values: enough to measure the same again (`depuisFormes`). */
  formesParBadge(): { formes: [number, string[]][]; nombre: number } {
    return { formes: [...this.formes].map(([badge, vues]) => [badge, [...vues]]), nombre: this.nombre };
  }

  /** The measures of shapes kept by `formesParBadge`. */
  static depuisFormes(formes: readonly (readonly [number, readonly string[]])[], nombre: number): PremieresMesurees {
    const m = new PremieresMesurees();
    for (const [badge, vues] of formes) for (const forme of vues) m.ajouter(forme, badge);
    m.nombre = nombre;
    return m;
  }

  /** The most lines any value takes in `largeurCh`, badge included (at least one); as `lignesNumero` counts them. */
  lignes(largeurCh: number): number {
    let lignes = 1;
    for (let v = 0; v < this.fins.length; v++) {
      const largeur = largeurCh - this.badges[v];
      // What fits whole takes one line: only the others are wrapped.
      if (this.totaux[v] <= largeur) continue;
      let n = 1;
      let ligne = 0;
      for (let k = v === 0 ? 0 : this.fins[v - 1]; k < this.fins[v]; k++) {
        const l = this.morceaux[k];
        if (ligne > 0 && ligne + l > largeur) {
          n += 1;
          ligne = l;
        } else ligne += l;
      }
      lignes = Math.max(lignes, n);
    }
    return lignes;
  }
}

/** Measures a list of first-column values at once. */
export function mesurerPremieres(valeurs: Iterable<ValeurPremiere>): PremieresMesurees {
  const m = new PremieresMesurees();
  for (const v of valeurs) m.ajouter(v.texte, v.badgeCh);
  return m;
}

/** The pieces of a number a line may end after: each hyphen stays with what precedes it. */
export function morceauxNumero(texte: string): string[] {
  const morceaux: string[] = [];
  let debut = 0;
  for (let tiret = texte.indexOf('-'); tiret >= 0; tiret = texte.indexOf('-', debut)) {
    morceaux.push(texte.slice(debut, tiret + 1));
    debut = tiret + 1;
  }
  if (debut < texte.length) morceaux.push(texte.slice(debut));
  return morceaux;
}

/** Lines a number takes in a column `largeurCh` wide, wrapped only after its hyphens. */
export function lignesNumero(texte: string, largeurCh: number): number {
  let lignes = 1;
  let ligne = 0;
  for (const m of morceauxNumero(texte)) {
    const l = largeurEnCh(m);
    if (ligne > 0 && ligne + l > largeurCh) {
      lignes += 1;
      ligne = l;
    } else ligne += l;
  }
  return lignes;
}

export interface PlanTableLarge {
  /** Keys of the columns drawn, in the module's order. */
  colonnes: string[];
  /** Whether the table had to fold (a column under the first or left out). */
  plie: boolean;
  /** The text column shown as a second line under the first column. */
  secondeLigne: string | null;
  /** Width of the first column in `ch` (the longest number, or what is left of the width when it must wrap). */
  premiereCh: number;
  /** Lines the longest first-column value takes (wrapped at its hyphens). */
  lignesPremiere: number;
}

/**
 * Which columns the wide table draws in `disponiblePx` (a digit being `chPx`
 * wide). Everything when it fits; else the record's name goes under its
 * number and the other text columns are left out from the right; then the
 * measured columns that are neither the first nor an amount, from the left
 * (an order's own date before its delivery date). A first column still too
 * wide wraps at its hyphens. Amounts, dates and actions are never narrowed.
 */
export function planTableLarge(
  largeurs: readonly LargeurColonne[],
  /** The first column's values, with the room (in `ch`) a badge takes before them. */
  premieres: PremieresMesurees,
  disponiblePx: number,
  chPx: number,
): PlanTableLarge {
  const [premiere, ...suite] = largeurs;
  const complet = {
    colonnes: largeurs.map((l) => l.cle),
    plie: false,
    secondeLigne: null,
    premiereCh: premiere?.ch ?? 0,
    lignesPremiere: 1,
  };
  if (!premiere || !Number.isFinite(disponiblePx) || chPx <= 0) return complet;
  const besoin = (cols: readonly LargeurColonne[], marge: number) =>
    LARGEUR_SELECTION + LARGEUR_ACTIONS + cols.reduce((t, l) => t + (l.ch === null ? LARGEUR_TEXTE_MIN : l.ch * chPx + marge), 0);
  if (besoin(largeurs, MARGE_CELLULE) <= disponiblePx) return complet;

  // Folded, the first column asks only for its longest unbreakable piece (or a usual number's width).
  const piece = premieres.plusLongMorceau;
  const premierePliee = { ...premiere, ch: Math.min(premiere.ch ?? 0, Math.max(PREMIERE_PLIEE_CH, Math.ceil(piece))) };
  const textes = suite.filter((l) => l.ch === null);
  const nom = textes.find((l) => CLES_NOM.includes(l.cle)) ?? textes[0];
  let gardees = suite.filter((l) => l !== nom);
  const tropLarge = () => besoin([premierePliee, ...gardees], MARGE_CELLULE_PLIEE) > disponiblePx;
  const retirer = (l: LargeurColonne | undefined) => {
    if (l) gardees = gardees.filter((x) => x !== l);
    return l !== undefined;
  };
  while (tropLarge() && retirer(gardees.filter((l) => l.ch === null).at(-1)));
  while (tropLarge() && retirer(gardees.find((l) => l.ch !== null && !l.montant)));

  // What is left of the width goes to the first column, up to its longest value.
  const reste = (disponiblePx - besoin(gardees, MARGE_CELLULE_PLIEE) - MARGE_CELLULE_PLIEE) / chPx;
  const premiereCh = Math.max(premierePliee.ch, Math.min(premiere.ch ?? 0, Math.floor(reste)));
  const lignesPremiere = premieres.lignes(premiereCh);
  return {
    colonnes: [premiere.cle, ...gardees.map((l) => l.cle)],
    plie: true,
    secondeLigne: nom?.cle ?? null,
    premiereCh,
    lignesPremiere,
  };
}

/**
 * Row height of the wide table: the density's (`base`, one 24 px line and its
 * padding), or room for a wrapped number and the name line under it.
 */
export function hauteurLignePlan(base: number, plan: PlanTableLarge): number {
  return Math.max(base, base - 24 + plan.lignesPremiere * 22 + (plan.secondeLigne ? 18 : 0));
}

export const LARGEUR_SELECTION_TELEPHONE = 28;
export const LARGEUR_ACTIONS_TELEPHONE = 34;
/** Horizontal padding of a phone-table cell, in px. */
export const MARGE_TELEPHONE = 4;
export const HAUTEUR_LIGNE_TELEPHONE = 48;
/** Height of one more line of a wrapped number in a phone row. */
const LIGNE_TELEPHONE = 15;

export interface ColonneTelephone {
  cle: string;
  /** Width in `ch` for dates and amounts (an amount's number, its currency may go under it); null shares the rest. */
  ch: number | null;
}

/**
 * Widths of the phone table's columns after the first: dates and amounts as
 * wide as their longest value (totals included), so they are never cut.
 */
export function largeursTelephone(
  colonnes: ReadonlyArray<{ cle: string; type: string | undefined; montant: boolean; court: string }>,
  textes: (cle: string) => readonly string[],
): ColonneTelephone[] {
  return colonnes.map((c, j) => {
    if (j === 0 || (c.type !== 'date' && !c.montant)) return { cle: c.cle, ch: null };
    let plusLong = largeurEnCh(c.court) + 2;
    for (const t of textes(c.cle)) {
      // An amount may set its currency under the number: the wider of the two counts.
      const morceaux = c.montant ? t.split('\u00a0') : [t];
      for (const m of morceaux) plusLong = Math.max(plusLong, largeurEnCh(m) * (c.montant ? 1.1 : 1));
    }
    return { cle: c.cle, ch: Math.ceil(plusLong * 2) / 2 };
  });
}

/**
 * Row height of the phone table: one more line for each line a number wraps
 * to in the first column, which takes what the other columns leave.
 */
export function hauteurLigneTelephone(
  largeurs: readonly ColonneTelephone[],
  premieres: PremieresMesurees,
  disponiblePx: number,
  chPx: number,
): number {
  if (!Number.isFinite(disponiblePx) || chPx <= 0 || premieres.taille === 0) return HAUTEUR_LIGNE_TELEPHONE;
  const fixes = largeurs.reduce((t, l) => t + (l.ch === null ? 0 : l.ch * chPx + MARGE_TELEPHONE), 0);
  const partagees = largeurs.filter((l) => l.ch === null).length;
  const premierePx =
    (disponiblePx - LARGEUR_SELECTION_TELEPHONE - LARGEUR_ACTIONS_TELEPHONE - fixes) / Math.max(1, partagees) - MARGE_TELEPHONE;
  // The number is bold.
  const premiereCh = premierePx / chPx / 1.06;
  const lignes = premieres.lignes(premiereCh);
  return HAUTEUR_LIGNE_TELEPHONE + (lignes - 1) * LIGNE_TELEPHONE;
}
