// PBKDF2-HMAC-SHA-256 with a 32-byte output, the only derivation the accounts
// use. Web Crypto does it natively; pages served over plain HTTP to a phone on
// the workshop network have no crypto.subtle, so they take the JS fallback.
import { hmac } from '@noble/hashes/hmac.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { IV_SHA256, compresser, iterer } from './sha256-deroule';
import { cederLaMain } from '../platform/ceder';

const LONGUEUR_SORTIE = 32;

export function webCryptoDisponible(): boolean {
  return typeof globalThis.crypto?.subtle?.deriveBits === 'function';
}

export async function pbkdf2WebCrypto(secret: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array> {
  const subtle = globalThis.crypto.subtle;
  const cle = await subtle.importKey('raw', secret as BufferSource, 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: sel as BufferSource, iterations },
    cle,
    LONGUEUR_SORTIE * 8,
  );
  return new Uint8Array(bits);
}

// The fallback runs the SHA-256 compression written out in full
// (sha256-deroule.ts, generated): the HMAC pad states are compressed once,
// and each iteration is two compressions on local variables whose padding
// words were folded at generation time. The first HMAC, on the salt, goes
// through the audited library.

export interface OptionsSecours {
  /** Longest stretch of work between two yields, in ms. */
  tranchMs?: number;
}

/** Big-endian 32-bit words of `octets` (a multiple of 4 bytes long). */
function mots(octets: Uint8Array): Int32Array {
  const vue = new DataView(octets.buffer, octets.byteOffset, octets.byteLength);
  const m = new Int32Array(octets.length / 4);
  for (let i = 0; i < m.length; i++) m[i] = vue.getInt32(i * 4);
  return m;
}

/** The state after compressing the 64-byte HMAC key block XORed with `pad`. */
function etatPad(cle: Uint8Array, pad: number): Int32Array {
  const bloc = new Uint8Array(64);
  bloc.set(cle);
  for (let i = 0; i < 64; i++) bloc[i] ^= pad;
  const etat = Int32Array.from(IV_SHA256);
  const m = mots(bloc);
  compresser(etat, m);
  bloc.fill(0);
  m.fill(0);
  return etat;
}

// Iterations between two looks at the clock. A page's first derivation starts
// in the engine's slowest tiers, where a few hundred iterations take far longer
// than a slice, and the engine may drop back to them for a while later on
// (deoptimisation). So the batch starts at one iteration, doubles while a batch
// takes under a millisecond, up to a size that stays under one once the
// compression is optimised (about 0.2 ms on a desktop PC), and shrinks back
// to about a millisecond's worth as soon as one takes longer than two.
const LOT_MAX = 512;
const LOT_RAPIDE_MS = 1;
const LOT_LENT_MS = 2;

export async function pbkdf2Secours(
  secret: Uint8Array,
  sel: Uint8Array,
  iterations: number,
  { tranchMs = 12 }: OptionsSecours = {},
): Promise<Uint8Array> {
  const cle = secret.length > 64 ? sha256(secret) : secret;
  const interne = etatPad(cle, 0x36);
  const externe = etatPad(cle, 0x5c);
  const R = new Int32Array(8);

  // U1 = HMAC(secret, sel || INT(1)).
  const premier = new Uint8Array(sel.length + 4);
  premier.set(sel);
  premier[sel.length + 3] = 1;
  const U = mots(hmac(sha256, secret, premier));
  const T = Int32Array.from(U);

  let fait = 1;
  let lot = 1;
  while (fait < iterations) {
    const debut = performance.now();
    let maintenant = debut;
    do {
      const n = Math.min(iterations - fait, lot);
      iterer(interne, externe, U, T, R, n);
      fait += n;
      const avant = maintenant;
      maintenant = performance.now();
      const duree = maintenant - avant;
      if (duree < LOT_RAPIDE_MS) lot = Math.min(lot * 2, LOT_MAX);
      else if (duree > LOT_LENT_MS) lot = Math.max(1, Math.floor((lot * LOT_RAPIDE_MS) / duree));
    } while (fait < iterations && maintenant - debut < tranchMs);
    if (fait < iterations) await cederLaMain();
  }

  const sortie = new Uint8Array(LONGUEUR_SORTIE);
  const vueSortie = new DataView(sortie.buffer);
  for (let i = 0; i < 8; i++) vueSortie.setInt32(i * 4, T[i]);
  for (const mots of [interne, externe, R, U, T]) mots.fill(0);
  return sortie;
}

/** Web Crypto where the page has it, else the fallback; both give the same bytes. */
export function pbkdf2Sha256(secret: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array> {
  return webCryptoDisponible() ? pbkdf2WebCrypto(secret, sel, iterations) : pbkdf2Secours(secret, sel, iterations);
}
