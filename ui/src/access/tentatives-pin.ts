// Wrong PINs on the lock screen of this device. After a few free tries each
// further one waits a delay that doubles, up to a quarter of an hour: six
// digits are a million codes, and a patient guesser at the keyboard must not
// get through them in an afternoon. Kept in Web Storage, so closing and
// opening the window again neither clears nor shortens the wait.
import { ecrireJson, effacerCle, lireJson } from '../platform/stockage-local';

export const CLE_TENTATIVES_PIN = 'korvel-verrouillage-tentatives';
export const ECHECS_LIBRES = 5;
export const ATTENTE_INITIALE_MS = 30_000;
export const ATTENTE_MAX_MS = 15 * 60_000;

export interface TentativesPin {
  /** Wrong PINs in a row on this device. */
  echecs: number;
  /** No PIN is checked before this time (ms since 1970). */
  bloqueJusqua: number;
}

const AUCUNE: TentativesPin = { echecs: 0, bloqueJusqua: 0 };
const entierPositif = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) && v > 0 ? Math.floor(v) : 0);

export function lireTentatives(): TentativesPin {
  const v = lireJson(CLE_TENTATIVES_PIN) as Partial<TentativesPin> | null;
  if (typeof v !== 'object' || v === null) return AUCUNE;
  return { echecs: entierPositif(v.echecs), bloqueJusqua: entierPositif(v.bloqueJusqua) };
}

/** The wait that follows the n-th wrong PIN in a row: none for the free tries. */
export function attenteApres(echecs: number): number {
  if (echecs < ECHECS_LIBRES) return 0;
  return Math.min(ATTENTE_INITIALE_MS * 2 ** Math.min(echecs - ECHECS_LIBRES, 10), ATTENTE_MAX_MS);
}

/** One more wrong PIN, stored; the new state. */
export function noterEchec(avant: TentativesPin, maintenant: number): TentativesPin {
  const echecs = avant.echecs + 1;
  const attente = attenteApres(echecs);
  const apres = { echecs, bloqueJusqua: attente > 0 ? maintenant + attente : 0 };
  ecrireJson(CLE_TENTATIVES_PIN, apres);
  return apres;
}

/** A right PIN: the count starts again. */
export function oublierTentatives(): void {
  effacerCle(CLE_TENTATIVES_PIN);
}

/**
 * Milliseconds still to wait. A stored time further ahead than the longest
 * wait (a clock set back) counts as the longest wait from now.
 */
export function attenteRestante(t: TentativesPin, maintenant: number): number {
  return Math.max(0, Math.min(t.bloqueJusqua - maintenant, ATTENTE_MAX_MS));
}

/** "Trop de codes PIN incorrects. Réessayez dans 1 min 05 s." */
export function texteAttente(ms: number): string {
  const secondes = Math.ceil(ms / 1000);
  const min = Math.floor(secondes / 60);
  const s = secondes % 60;
  const duree = min > 0 ? `${min} min ${String(s).padStart(2, '0')} s` : `${s} s`;
  return `Trop de codes PIN incorrects. Réessayez dans ${duree}.`;
}
