// Navigation locations and the bounded history. Pure functions:
// the controller calls them and keeps the results in its store.
import type { IdEcran } from '../ecrans';

export interface Emplacement {
  ecran: IdEcran;
  moduleId?: string;
  sousRubrique?: string;
}

export const LIMITE_HISTORIQUE = 40;

export function memeEmplacement(a: Emplacement, b: Emplacement): boolean {
  return (
    a.ecran === b.ecran &&
    (a.moduleId ?? '') === (b.moduleId ?? '') &&
    (a.sousRubrique ?? '') === (b.sousRubrique ?? '')
  );
}

/** History after leaving `courant` for `cible`; opening the same place pushes nothing. */
export function empiler(historique: readonly Emplacement[], courant: Emplacement, cible: Emplacement): Emplacement[] {
  if (memeEmplacement(courant, cible)) return [...historique];
  const suite = [...historique, { ...courant }];
  return suite.length > LIMITE_HISTORIQUE ? suite.slice(suite.length - LIMITE_HISTORIQUE) : suite;
}

/**
 * Where the back action goes: the top of the stack, else the parent of a
 * sub-section, else the dashboard, else nowhere (null).
 */
export function emplacementPrecedent(
  historique: readonly Emplacement[],
  courant: Emplacement,
): { cible: Emplacement; historique: Emplacement[] } | null {
  if (historique.length > 0) {
    return { cible: historique[historique.length - 1], historique: historique.slice(0, -1) };
  }
  if (courant.sousRubrique) {
    return { cible: { ecran: courant.ecran, moduleId: courant.moduleId }, historique: [] };
  }
  if (courant.ecran !== 'accueil') return { cible: { ecran: 'accueil' }, historique: [] };
  return null;
}

