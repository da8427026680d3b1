// PBKDF2-HMAC-SHA-256 with a 32-byte output, the only derivation the accounts
// use. Web Crypto does it natively; pages served over plain HTTP to a phone on
// the workshop network have no crypto.subtle, so they take the JS fallback.
import { hmac } from '@noble/hashes/hmac.js';
import { pbkdf2Async } from '@noble/hashes/pbkdf2.js';
import { _SHA256, sha256 } from '@noble/hashes/sha2.js';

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

// The fallback drives the audited SHA-256 block function of @noble/hashes
// directly: with the HMAC pads compressed once and each iteration reduced to
// two block compressions on 32-bit words, it runs about 1.3 times faster than
// the library's generic PBKDF2 loop. The block function is not public API, so
// its shape is checked and the generic loop takes over if it ever changes.
interface BlocSha256 {
  S: Int32Array;
  process(vue: DataView, decalage: number): void;
}

function blocSha256(): BlocSha256 | null {
  const h = new _SHA256() as unknown as Partial<BlocSha256>;
  return h.S instanceof Int32Array && h.S.length === 8 && typeof h.process === 'function' ? (h as BlocSha256) : null;
}

/** Yields to the event loop without the 4 ms clamp of nested timers. */
function cederLaMain(): Promise<void> {
  if (typeof MessageChannel === 'undefined') return new Promise((ok) => setTimeout(ok, 0));
  return new Promise((ok) => {
    const canal = new MessageChannel();
    canal.port1.onmessage = () => {
      canal.port1.close();
      ok();
    };
    canal.port2.postMessage(null);
  });
}

export interface OptionsSecours {
  /** Longest stretch of work between two yields, in ms. */
  tranchMs?: number;
}

export async function pbkdf2Secours(
  secret: Uint8Array,
  sel: Uint8Array,
  iterations: number,
  { tranchMs = 12 }: OptionsSecours = {},
): Promise<Uint8Array> {
  const travail = blocSha256();
  if (!travail) return pbkdf2Async(sha256, secret, sel, { c: iterations, dkLen: LONGUEUR_SORTIE, asyncTick: tranchMs });

  const cle = secret.length > 64 ? sha256(secret) : secret;
  const etatPad = (pad: number): Int32Array => {
    const bloc = new Uint8Array(64);
    bloc.set(cle);
    for (let i = 0; i < 64; i++) bloc[i] ^= pad;
    const h = blocSha256()!;
    h.process(new DataView(bloc.buffer), 0);
    return Int32Array.from(h.S);
  };
  const interne = etatPad(0x36);
  const externe = etatPad(0x5c);

  // U1 = HMAC(secret, sel || INT(1)) through the library's public HMAC.
  const premier = new Uint8Array(sel.length + 4);
  premier.set(sel);
  premier[sel.length + 3] = 1;
  const u1 = new DataView(hmac(sha256, secret, premier).buffer);

  // Every later message is 32 bytes after a 64-byte pad block: one block with
  // the 0x80 marker at byte 32 and the bit length (96 × 8) at the end.
  const bloc = new Uint8Array(64);
  const vue = new DataView(bloc.buffer);
  bloc[32] = 0x80;
  vue.setUint32(60, (64 + 32) * 8);

  const U = new Int32Array(8);
  const T = new Int32Array(8);
  for (let i = 0; i < 8; i++) T[i] = U[i] = u1.getInt32(i * 4);
  const S = travail.S;

  let fait = 1;
  while (fait < iterations) {
    const debut = performance.now();
    // Check the clock every 2 000 iterations (about 1 ms of work).
    while (fait < iterations && performance.now() - debut < tranchMs) {
      const fin = Math.min(iterations, fait + 2000);
      for (; fait < fin; fait++) {
        for (let i = 0; i < 8; i++) vue.setInt32(i * 4, U[i]);
        S.set(interne);
        travail.process(vue, 0);
        for (let i = 0; i < 8; i++) vue.setInt32(i * 4, S[i]);
        S.set(externe);
        travail.process(vue, 0);
        for (let i = 0; i < 8; i++) {
          U[i] = S[i];
          T[i] ^= S[i];
        }
      }
    }
    if (fait < iterations) await cederLaMain();
  }

  const sortie = new Uint8Array(LONGUEUR_SORTIE);
  const vueSortie = new DataView(sortie.buffer);
  for (let i = 0; i < 8; i++) vueSortie.setInt32(i * 4, T[i]);
  bloc.fill(0);
  U.fill(0);
  T.fill(0);
  S.fill(0);
  return sortie;
}

/** Web Crypto where the page has it, else the fallback; both give the same bytes. */
export function pbkdf2Sha256(secret: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array> {
  return webCryptoDisponible() ? pbkdf2WebCrypto(secret, sel, iterations) : pbkdf2Secours(secret, sel, iterations);
}
