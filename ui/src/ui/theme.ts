// Light or dark colour theme, kept per device with a copy per account. Storage
// that is missing, full or refusing is ignored: reads give "clair".

export type Theme = 'clair' | 'sombre';

import { ecrireTexte as ecrire, lireTexte as lire } from '../platform/stockage-local';

export const CLE_THEME = 'korvel-theme';

/** The account's theme when stored, else the device theme, else "clair". */
export function lireTheme(compteId?: string): Theme {
  if (compteId) {
    const propre = lire(`${CLE_THEME}-${compteId}`);
    if (propre === 'clair' || propre === 'sombre') return propre;
  }
  return lire(CLE_THEME) === 'sombre' ? 'sombre' : 'clair';
}

/** Sets the document's theme and stores it for the device and the account. */
export function appliquerTheme(theme: Theme, compteId?: string): void {
  const valeur: Theme = theme === 'sombre' ? 'sombre' : 'clair';
  if (typeof document !== 'undefined') document.documentElement.dataset.theme = valeur;
  ecrire(CLE_THEME, valeur);
  if (compteId) ecrire(`${CLE_THEME}-${compteId}`, valeur);
}

export function themeInverse(theme: Theme): Theme {
  return theme === 'sombre' ? 'clair' : 'sombre';
}
