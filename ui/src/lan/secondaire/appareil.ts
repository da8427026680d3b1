// The label a secondary device sends with its joins and logins, shown to the
// owner in the connected-devices table, and the device's own identifier: a
// new login from the same browser replaces its older session of that account.
import { nouvelUuid } from '../../platform/aleatoire';
import { ecrireTexte, lireTexte } from '../../platform/stockage-local';

export const CLE_APPAREIL = 'korvel-wifi-appareil-id';
const FORME_IDENTIFIANT = /^[A-Za-z0-9_-]{1,64}$/;

const LIBELLES: readonly [RegExp, string][] = [
  [/android/i, 'Téléphone / Tablette Android'],
  [/iphone|ipad|ios/i, 'iPhone / iPad'],
  [/windows/i, 'Ordinateur Windows'],
  [/mac/i, 'Ordinateur Mac'],
];

/** From the browser's user-agent text; the first match wins. */
export function libelleAppareil(userAgent: string = globalThis.navigator?.userAgent ?? ''): string {
  return LIBELLES.find(([motif]) => motif.test(userAgent))?.[1] ?? 'Navigateur collaborateur';
}

/**
 * This browser's identifier, drawn once and kept. Storage that refuses it
 * still gives one for this page's life: the session then simply is not
 * recognised at the next login.
 */
export function identifiantAppareil(): string {
  const garde = lireTexte(CLE_APPAREIL);
  if (garde && FORME_IDENTIFIANT.test(garde)) return garde;
  const nouveau = nouvelUuid();
  ecrireTexte(CLE_APPAREIL, nouveau);
  return nouveau;
}
