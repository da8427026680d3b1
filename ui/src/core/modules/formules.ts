import type { Valeurs } from './types';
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

/** Sum of one field over the records not cancelled; missing or non-numeric values add 0. */
export function sommeHorsAnnulees(cle: string): (fiches: readonly Valeurs[]) => number {
  return (fiches) =>
    fiches.reduce((total, f) => (f.statut === STATUT_ANNULE ? total : total + nombre(f[cle])), 0);
}

export function compteStatut(statut: string): (fiches: readonly Valeurs[]) => number {
  return (fiches) => fiches.filter((f) => f.statut === statut).length;
}

export const compteTout = (fiches: readonly Valeurs[]): number => fiches.length;
