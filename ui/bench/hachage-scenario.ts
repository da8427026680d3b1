// Hashing benchmark scenario, bundled and run in Chromium: one account hash
// (600 000 iterations) per call, so that the runner can put a native
// derivation right before each one. Reports times; never judges.
import { createSHA256, pbkdf2 as pbkdf2Wasm } from 'hash-wasm';
import { pbkdf2Async } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { ITERATIONS_PBKDF2 } from '../src/core/application';
import { hexEnOctets, octetsEnHex } from '../src/access/identifiants';
import { pbkdf2Secours, pbkdf2WebCrypto } from '../src/access/pbkdf2';
import { blocLePlusLong } from './bloc-principal';

export type EtapeHachage = 'premiere' | 'secours' | 'webcrypto' | 'noble' | 'wasm';

export interface MesureHachage {
  /** Wall time of the derivation, ms. */
  ms: number;
  hex: string;
  /** Longest time the page could not run anything else, ms (first derivation only). */
  blocMaxMs?: number;
}

const SECRET = new TextEncoder().encode('042137');
const SEL = hexEnOctets('00ff10a0b1c2d3e4f5061728394a5b6c');
const c = ITERATIONS_PBKDF2;

const DERIVATIONS: Record<Exclude<EtapeHachage, 'premiere'>, () => Promise<Uint8Array | string>> = {
  secours: () => pbkdf2Secours(SECRET, SEL, c),
  webcrypto: () => pbkdf2WebCrypto(SECRET, SEL, c),
  noble: () => pbkdf2Async(sha256, SECRET, SEL, { c, dkLen: 32 }),
  wasm: () =>
    pbkdf2Wasm({ password: SECRET, salt: SEL, iterations: c, hashLength: 32, hashFunction: createSHA256(), outputType: 'hex' }),
};

const enHex = (r: Uint8Array | string) => (typeof r === 'string' ? r : octetsEnHex(r));

export async function bancHachage(etape: EtapeHachage): Promise<MesureHachage> {
  if (etape === 'premiere') {
    // The page's first derivation runs while the engine still compiles the
    // compression: the one that can hold the page longest, so the heartbeat
    // watches that one.
    let hex = '';
    const t0 = performance.now();
    const blocMaxMs = await blocLePlusLong(async () => {
      hex = enHex(await pbkdf2Secours(SECRET, SEL, c));
    });
    return { ms: performance.now() - t0, hex, blocMaxMs };
  }
  const t0 = performance.now();
  const r = await DERIVATIONS[etape]();
  return { ms: performance.now() - t0, hex: enHex(r) };
}
