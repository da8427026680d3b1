// Record counts per module for the dashboard; training records never count.
import type { BaseLocale } from './base-locale';
import type { Fiche } from './types-base';
import { MODULES } from './modules/liste-modules';

export async function compterFiches(base: BaseLocale): Promise<Record<string, number>> {
  const comptes = await Promise.all(
    MODULES.map((m) => base.table<Fiche, string>(m.table).filter((f) => f.est_formation !== true).count()),
  );
  return Object.fromEntries(MODULES.map((m, i) => [m.id, comptes[i]]));
}

export function totalFiches(comptages: Record<string, number>): number {
  return MODULES.reduce((somme, m) => somme + (comptages[m.id] ?? 0), 0);
}
