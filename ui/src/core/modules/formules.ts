import type { Formule, Valeurs } from './types';
import { dateDuJour } from '../../platform/horloge';

// Building blocks of the five modules' formulas, auto values and indicators.

/** A value read as a number: finite numbers as they are, numeric text parsed, anything else 0. */
export function nombre(v: unknown): number {
  if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/** Proposed record number: prefix, year, last four digits of the millisecond clock. */
export function numeroAuto(prefixe: string): (maintenant?: Date) => string {
  return (maintenant = new Date()) => {
    const ms = String(maintenant.getTime() % 10000).padStart(4, '0');
    return `${prefixe}-${maintenant.getFullYear()}-${ms}`;
  };
}

export const aujourdhui = (maintenant: Date = new Date()): string => dateDuJour(maintenant);

export const STATUT_ANNULE = 'Annulée';

/**
 * Marks a formula whose value over a list is the sum of its values over any
 * split of that list (sums and counts): a list read in slices can then be
 * totalled slice by slice.
 */
function cumulable(formule: (fiches: readonly Valeurs[]) => number): Formule {
  return Object.assign(formule, { cumulable: true as const });
}

/** Sum of one field over the records not cancelled; missing or non-numeric values add 0. */
export function sommeHorsAnnulees(cle: string): Formule {
  return cumulable((fiches) => {
    let total = 0;
    for (let i = 0; i < fiches.length; i++) {
      const f = fiches[i];
      if (f.statut !== STATUT_ANNULE) total += nombre(f[cle]);
    }
    return total;
  });
}

export function compteStatut(statut: string): Formule {
  return cumulable((fiches) => {
    let n = 0;
    for (let i = 0; i < fiches.length; i++) if (fiches[i].statut === statut) n++;
    return n;
  });
}

export const compteTout: Formule = cumulable((fiches) => fiches.length);
