// PBKDF2 + AES-256-GCM over bytes: the part of a backup that runs the same on
// the page or in the encryption worker. No DOM, no store.

import { ITERATIONS_PBKDF2 } from '../../core/application';

/** The account hashes' count, also used for backups. */
export const ITERATIONS_SAUVEGARDE = ITERATIONS_PBKDF2;
/**
 * The count comes from the file: a damaged or hostile value of 10¹² would keep
 * the derivation running for days. Ten million is well above anything written.
 */
export const ITERATIONS_MAX = 10_000_000;

export async function deriverCleSauvegarde(
  phrase: string,
  sel: Uint8Array,
  iterations: number = ITERATIONS_SAUVEGARDE,
): Promise<CryptoKey> {
  if (!Number.isInteger(iterations) || iterations < 1 || iterations > ITERATIONS_MAX) {
    throw new RangeError('Nombre d’itérations invalide.');
  }
  const subtle = globalThis.crypto.subtle;
  const secret = await subtle.importKey('raw', new TextEncoder().encode(phrase) as BufferSource, 'PBKDF2', false, ['deriveKey']);
  return subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt: sel as BufferSource, iterations },
    secret,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

export interface DemandeAes {
  sens: 'chiffrer' | 'dechiffrer';
  phrase: string;
  sel: Uint8Array;
  iv: Uint8Array;
  iterations: number;
  /** Plaintext to encrypt, or ciphertext followed by its tag to decrypt. */
  donnees: Uint8Array;
}

/**
 * Derives the key, then encrypts or decrypts. `cleDerivee` is called between
 * the two steps, so the page can say which one runs. Throws as Web Crypto
 * does: a wrong passphrase or a damaged file fails the GCM check.
 */
export async function executerAes(demande: DemandeAes, cleDerivee?: () => void): Promise<Uint8Array> {
  const cle = await deriverCleSauvegarde(demande.phrase, demande.sel, demande.iterations);
  cleDerivee?.();
  const algorithme = { name: 'AES-GCM', iv: demande.iv as BufferSource };
  const subtle = globalThis.crypto.subtle;
  const sortie =
    demande.sens === 'chiffrer'
      ? await subtle.encrypt(algorithme, cle, demande.donnees as BufferSource)
      : await subtle.decrypt(algorithme, cle, demande.donnees as BufferSource);
  return new Uint8Array(sortie);
}

/** What the worker answers; `indisponible`: it has no Web Crypto, the page does the work itself. */
export type MessageTravailleurAes =
  | { type: 'cle' }
  | { type: 'fin'; resultat: Uint8Array }
  | { type: 'echec'; message: string; nom: string }
  | { type: 'indisponible' };

/** The worker's side of one request, apart from the worker itself so tests call it directly. */
export async function traiterDemandeAes(demande: DemandeAes, repondre: (m: MessageTravailleurAes) => void): Promise<void> {
  if (!globalThis.crypto?.subtle) {
    repondre({ type: 'indisponible' });
    return;
  }
  try {
    const resultat = await executerAes(demande, () => repondre({ type: 'cle' }));
    repondre({ type: 'fin', resultat });
  } catch (e) {
    repondre({ type: 'echec', message: e instanceof Error ? e.message : String(e), nom: e instanceof Error ? e.name : 'Error' });
  }
}
