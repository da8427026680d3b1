// Dashboard counts per module id (training records never count; the record
// source computes them). A module missing from the counts is not counted yet.
import { MODULES } from './modules/liste-modules';

export function comptagesConnus(comptages: Record<string, number>): boolean {
  return MODULES.every((m) => typeof comptages[m.id] === 'number');
}

export function totalFiches(comptages: Record<string, number>): number {
  return MODULES.reduce((somme, m) => somme + (comptages[m.id] ?? 0), 0);
}
