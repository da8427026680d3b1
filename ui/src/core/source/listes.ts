// The two lists kept per module table (real records, training records), each
// newest change first, and how a known change patches them without reading
// the table again. Pure functions: every change gives new arrays for the
// lists it touches and leaves the other one as it was.
import type { Valeurs } from '../modules/types';
import type { Fiche } from '../types-base';

export interface Listes {
  reelles: readonly Fiche[];
  formation: readonly Fiche[];
}

export const estFormation = (f: Valeurs): boolean => f.est_formation === true;

const modifieLe = (f: Valeurs) => String(f.modifie_le ?? '');

/** Newest change first (text comparison of `modifie_le`); stable, so equal dates keep their order. */
export function trierParModification<T extends Valeurs>(fiches: T[]): T[] {
  return fiches.sort((a, b) => {
    const x = modifieLe(a);
    const y = modifieLe(b);
    return x < y ? 1 : x > y ? -1 : 0;
  });
}

/** Splits a whole table's records into the two kept lists. */
export function separer(toutes: readonly Fiche[]): Listes {
  const s = new SeparationProgressive();
  s.ajouter(toutes);
  return s.fin();
}

/** Merges two runs sorted newest first; on equal dates `a`'s records come first, as a stable sort keeps them. */
function fusionner(a: readonly Fiche[], b: readonly Fiche[]): Fiche[] {
  const r: Fiche[] = new Array<Fiche>(a.length + b.length);
  let i = 0;
  let j = 0;
  let k = 0;
  while (i < a.length && j < b.length) r[k++] = modifieLe(b[j]) > modifieLe(a[i]) ? b[j++] : a[i++];
  while (i < a.length) r[k++] = a[i++];
  while (j < b.length) r[k++] = b[j++];
  return r;
}

/**
 * Sorted runs of one list, oldest run first. A new run merges with the one
 * before it while that one is no longer, so most merging happens as slices
 * come and the end of the read merges a few runs; only adjacent runs merge,
 * which keeps ties in the order the records came.
 */
class Runs {
  private readonly pile: Fiche[][] = [];

  ajouter(run: Fiche[]): void {
    this.pile.push(run);
    while (this.pile.length > 1 && this.pile[this.pile.length - 2].length <= this.pile[this.pile.length - 1].length) {
      const droite = this.pile.pop()!;
      this.pile.push(fusionner(this.pile.pop()!, droite));
    }
  }

  fin(): Fiche[] {
    let r: Fiche[] = this.pile[this.pile.length - 1] ?? [];
    for (let i = this.pile.length - 2; i >= 0; i--) r = fusionner(this.pile[i], r);
    return r;
  }
}

/**
 * `separer` fed slice by slice while a table is read: each slice is split and
 * sorted as it comes, so the end of the read only merges sorted runs. The
 * result is the same as `separer` on the slices put end to end.
 */
export class SeparationProgressive {
  private readonly reelles = new Runs();
  private readonly formation = new Runs();

  ajouter(tranche: readonly Fiche[]): void {
    const reelles: Fiche[] = [];
    const formation: Fiche[] = [];
    for (const f of tranche) (estFormation(f) ? formation : reelles).push(f);
    if (reelles.length > 0) this.reelles.ajouter(trierParModification(reelles));
    if (formation.length > 0) this.formation.ajouter(trierParModification(formation));
  }

  fin(): Listes {
    return { reelles: this.reelles.fin(), formation: this.formation.fin() };
  }
}

function sans(liste: readonly Fiche[], ids: ReadonlySet<string>): readonly Fiche[] {
  return liste.some((f) => ids.has(f.id)) ? liste.filter((f) => !ids.has(f.id)) : liste;
}

/** Places a record in a list sorted newest first, after the records of the same date. */
function inserer(liste: readonly Fiche[], fiche: Fiche): Fiche[] {
  const date = modifieLe(fiche);
  let bas = 0;
  let haut = liste.length;
  while (bas < haut) {
    const milieu = (bas + haut) >> 1;
    if (modifieLe(liste[milieu]) >= date) bas = milieu + 1;
    else haut = milieu;
  }
  return [...liste.slice(0, bas), fiche, ...liste.slice(bas)];
}

/** A change known without reading the table: records as stored, or ids gone. */
export type Changement = { fiches: readonly Fiche[] } | { retires: readonly string[] };

export function appliquer(listes: Listes, changement: Changement): Listes {
  if ('retires' in changement) {
    const ids = new Set(changement.retires);
    return { reelles: sans(listes.reelles, ids), formation: sans(listes.formation, ids) };
  }
  let { reelles, formation } = listes;
  for (const fiche of changement.fiches) {
    // A record may change kind: it leaves whichever list held it.
    const ids = new Set([fiche.id]);
    reelles = sans(reelles, ids);
    formation = sans(formation, ids);
    if (estFormation(fiche)) formation = inserer(formation, fiche);
    else reelles = inserer(reelles, fiche);
  }
  return { reelles, formation };
}
