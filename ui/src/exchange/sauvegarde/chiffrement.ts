import { Cadence, type SignalProgression } from '../cadence';
import { lireJsonParTranches } from '../json-par-tranches';
import { octetsAleatoires } from '../../platform/aleatoire';
import { ITERATIONS_MAX, ITERATIONS_SAUVEGARDE } from './primitives-aes';
import { executerAesHorsFil } from './travailleur-aes';

// Backup encryption: PBKDF2-HMAC-SHA-256 derives an AES-256-GCM key from the
// passphrase. The settings screen runs only on the principal device, inside
// the application's secure context, so Web Crypto is always there. Both run
// in a worker when one can, so the window keeps painting.

export { deriverCleSauvegarde, ITERATIONS_MAX, ITERATIONS_SAUVEGARDE } from './primitives-aes';
export const LONGUEUR_MIN_PHRASE = 6;

export const LONGUEUR_SEL = 16;
export const LONGUEUR_IV = 12;

/** The file's envelope; the byte fields are written as arrays of numbers. */
export interface EnveloppeSauvegarde {
  version: 1;
  algorithme: 'AES-256-GCM';
  kdf: 'PBKDF2-SHA-256';
  iterations: number;
  sel: Uint8Array;
  iv: Uint8Array;
  donnees: Uint8Array;
}

export const MEMBRES_OCTETS = ['sel', 'iv', 'donnees'] as const;

/** Passphrase length in characters as typed (a character outside the BMP counts once). */
export const phraseAssezLongue = (phrase: string): boolean => [...phrase].length >= LONGUEUR_MIN_PHRASE;

/** Iterations named by a file: missing or 0 means the standard count; else a whole number within bounds. */
export function iterationsDuFichier(valeur: unknown): number {
  if (valeur === undefined || valeur === null || valeur === 0) return ITERATIONS_SAUVEGARDE;
  if (typeof valeur !== 'number' || !Number.isInteger(valeur) || valeur < 1 || valeur > ITERATIONS_MAX) {
    throw new RangeError("Nombre d’itérations invalide.");
  }
  return valeur;
}

const estObjet = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/** UTF-8 bytes appended piece by piece into a buffer that doubles when full. */
class TamponUtf8 {
  private octets = new Uint8Array(1 << 16);
  private n = 0;
  private readonly encodeur = new TextEncoder();

  ajouter(texte: string): void {
    // A UTF-16 unit never takes more than 3 bytes.
    if (this.n + texte.length * 3 > this.octets.length) {
      const plus = new Uint8Array(Math.max(this.octets.length * 2, this.n + texte.length * 3));
      plus.set(this.octets.subarray(0, this.n));
      this.octets = plus;
    }
    this.n += this.encodeur.encodeInto(texte, this.octets.subarray(this.n)).written;
  }

  resultat(): Uint8Array {
    return this.octets.subarray(0, this.n);
  }
}

/**
 * Compact JSON of the backup content as UTF-8, the same text JSON.stringify
 * gives, encoded record by record so the page can paint between slices.
 */
export async function jsonCompactParTranches(contenu: Record<string, unknown>, cadence = new Cadence()): Promise<Uint8Array> {
  const tampon = new TamponUtf8();
  tampon.ajouter('{');
  let premier = true;
  for (const [cle, valeur] of Object.entries(contenu)) {
    if (!Array.isArray(valeur)) {
      const texte = JSON.stringify(valeur);
      if (texte === undefined) continue;
      tampon.ajouter(`${premier ? '' : ','}${JSON.stringify(cle)}:${texte}`);
    } else {
      tampon.ajouter(`${premier ? '' : ','}${JSON.stringify(cle)}:[`);
      for (let i = 0; i < valeur.length; i++) {
        tampon.ajouter(`${i > 0 ? ',' : ''}${JSON.stringify(valeur[i]) ?? 'null'}`);
        if ((i & 63) === 63) await cadence.siBesoin();
      }
      tampon.ajouter(']');
    }
    premier = false;
  }
  tampon.ajouter('}');
  return tampon.resultat();
}

export interface OptionsChiffrement {
  /** Tests only: a smaller count keeps them fast. */
  iterations?: number;
  progression?: SignalProgression;
  cadence?: Cadence;
}

export async function chiffrerSauvegarde(
  contenu: Record<string, unknown>,
  phrase: string,
  { iterations = ITERATIONS_SAUVEGARDE, progression, cadence = new Cadence() }: OptionsChiffrement = {},
): Promise<EnveloppeSauvegarde> {
  if (!estObjet(contenu)) throw new Error('Contenu de sauvegarde invalide.');
  if (!phraseAssezLongue(phrase)) throw new Error('La phrase secrète doit contenir au moins 6 caractères.');
  progression?.({ etape: 'Préparation des données…' });
  const clair = await jsonCompactParTranches(contenu, cadence);
  const sel = octetsAleatoires(LONGUEUR_SEL);
  const iv = octetsAleatoires(LONGUEUR_IV);
  progression?.({ etape: 'Dérivation de la clé (PBKDF2)…' });
  const donnees = await executerAesHorsFil(
    { sens: 'chiffrer', phrase, sel, iv, iterations, donnees: clair },
    { cleDerivee: () => progression?.({ etape: 'Chiffrement AES-256-GCM…' }) },
  );
  return { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations, sel, iv, donnees };
}

/** Bytes of an envelope field: a Uint8Array, or an array of whole numbers 0–255. */
function octetsDe(valeur: unknown, nom: string): Uint8Array {
  if (ArrayBuffer.isView(valeur) && valeur.constructor.name === 'Uint8Array') return valeur as Uint8Array;
  if (!Array.isArray(valeur) || !valeur.every((o) => Number.isInteger(o) && o >= 0 && o <= 255)) {
    throw new Error(`Champ ${nom} invalide.`);
  }
  return Uint8Array.from(valeur as number[]);
}

export interface OptionsDechiffrement {
  progression?: SignalProgression;
  cadence?: Cadence;
}

/**
 * The backup content of an envelope (parsed JSON, byte fields as arrays or
 * Uint8Array). Fails on a wrong passphrase or a damaged envelope (GCM
 * authentication), and on an iteration count out of bounds before deriving.
 */
export async function dechiffrerSauvegarde(
  enveloppe: unknown,
  phrase: string,
  { progression, cadence = new Cadence() }: OptionsDechiffrement = {},
): Promise<Record<string, unknown>> {
  if (!estObjet(enveloppe)) throw new Error('Enveloppe de sauvegarde invalide.');
  const iterations = iterationsDuFichier(enveloppe.iterations);
  const sel = octetsDe(enveloppe.sel, 'sel');
  const iv = octetsDe(enveloppe.iv, 'iv');
  const donnees = octetsDe(enveloppe.donnees, 'donnees');
  progression?.({ etape: 'Dérivation de la clé (PBKDF2)…' });
  const clair = await executerAesHorsFil(
    { sens: 'dechiffrer', phrase, sel, iv, iterations, donnees },
    { cleDerivee: () => progression?.({ etape: 'Déchiffrement AES-256-GCM…' }) },
  );
  progression?.({ etape: 'Lecture des fiches déchiffrées…', fraction: 0 });
  const contenu = await lireJsonParTranches(clair, {
    profondeur: 2,
    cadence,
    progression: (fraction) => progression?.({ etape: 'Lecture des fiches déchiffrées…', fraction }),
  });
  if (!estObjet(contenu)) throw new Error('Contenu de sauvegarde invalide.');
  return contenu;
}
