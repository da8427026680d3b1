// The session token of a secondary device: kept for this tab only, so a
// reload keeps the session and a new tab asks to sign in again.
import { effacerCle, ecrireTexte, lireTexte } from '../../platform/stockage-local';

export const CLE_JETON = 'korvel-wifi-secondary-token';

/** The stored token, or the empty text. */
export const lireJeton = (): string => lireTexte(CLE_JETON, 'session') ?? '';

export const garderJeton = (jeton: string): boolean => ecrireTexte(CLE_JETON, jeton, 'session');

export const oublierJeton = (): boolean => effacerCle(CLE_JETON, 'session');
