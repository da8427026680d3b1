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
  const reelles: Fiche[] = [];
  const formation: Fiche[] = [];
  for (const f of toutes) (estFormation(f) ? formation : reelles).push(f);
  return { reelles: trierParModification(reelles), formation: trierParModification(formation) };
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
