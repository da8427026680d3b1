import { CHAMPS_META, type Fiche } from '../../core/types-base';
import { memeValeurJson } from '../sync/paquet';
import type { Cote } from './conflit';

// The merge rules of a conflict, field by field. Pure: the dialog and the
// resolution both call it, and the tests call it directly.

/**
 * - `identique`: both sides hold the same value (nothing to ask);
 * - `fusionne-local` / `fusionne-distant`: only that side changed it since the
 *   base, its value is taken without asking;
 * - `a-choisir`: both changed it differently, or there is no base to tell.
 */
export type EtatChamp = 'identique' | 'fusionne-local' | 'fusionne-distant' | 'a-choisir';

export interface ChampFusion {
  cle: string;
  etat: EtatChamp;
}

const META = new Set<string>(CHAMPS_META);

// A form writes every field, an empty one as ''; a record elsewhere may lack
// it or hold null. For the workshop they are the same empty field.
const vide = (v: unknown): boolean => v === undefined || v === null || v === '';
const meme = (a: unknown, b: unknown): boolean => (vide(a) || vide(b) ? vide(a) && vide(b) : memeValeurJson(a, b));

/** Every business field of either side (local order first, then the other's, then the base's), metadata left out. */
export function analyserConflit(local: Fiche, distant: Fiche, base?: Fiche): ChampFusion[] {
  const cles = new Set([...Object.keys(local), ...Object.keys(distant), ...Object.keys(base ?? {})]);
  const champs: ChampFusion[] = [];
  for (const cle of cles) {
    if (META.has(cle)) continue;
    const l = local[cle];
    const d = distant[cle];
    let etat: EtatChamp;
    if (meme(l, d)) etat = 'identique';
    else if (!base) etat = 'a-choisir';
    else if (meme(l, base[cle])) etat = 'fusionne-distant';
    else if (meme(d, base[cle])) etat = 'fusionne-local';
    else etat = 'a-choisir';
    champs.push({ cle, etat });
  }
  return champs;
}

/** The fields the user must settle. */
export const champsAChoisir = (champs: readonly ChampFusion[]): string[] =>
  champs.filter((c) => c.etat === 'a-choisir').map((c) => c.cle);

/** The side each differing field comes from; a field to choose without a choice has none. */
export function coteFinal(champ: ChampFusion, choix: Readonly<Record<string, Cote>>): Cote | undefined {
  if (champ.etat === 'fusionne-local') return 'local';
  if (champ.etat === 'fusionne-distant') return 'distant';
  if (champ.etat === 'a-choisir') return choix[champ.cle];
  return undefined;
}

/** Where the result comes from: all this device's, all the other's, or both. */
export function origineResultat(champs: readonly ChampFusion[], choix: Readonly<Record<string, Cote>>): Cote | 'fusion' {
  const cotes = new Set(champs.filter((c) => c.etat !== 'identique').map((c) => coteFinal(c, choix)));
  if (cotes.size === 0) return 'distant';
  if (cotes.size > 1) return 'fusion';
  return cotes.has('local') ? 'local' : 'distant';
}

/**
 * The business fields of the settled record: each field from its side (an
 * absent value stays absent), the metadata of this device's version. Throws
 * when a field to choose has no choice: the caller asks first.
 */
export function ficheFusionnee(
  local: Fiche,
  distant: Fiche,
  champs: readonly ChampFusion[],
  choix: Readonly<Record<string, Cote>>,
): Fiche {
  const resultat: Record<string, unknown> = {};
  for (const cle of CHAMPS_META) if (local[cle] !== undefined) resultat[cle] = local[cle];
  for (const champ of champs) {
    const cote = champ.etat === 'identique' ? 'local' : coteFinal(champ, choix);
    if (!cote) throw new Error(`Aucun choix pour le champ ${champ.cle}.`);
    const v = (cote === 'local' ? local : distant)[champ.cle];
    if (v !== undefined) resultat[champ.cle] = v;
  }
  return resultat as Fiche;
}
