// Hashing benchmark scenario, bundled and run in Chromium: one account hash
// (600 000 iterations) with each PBKDF2 candidate. Reports times; never judges.
import { createSHA256, pbkdf2 as pbkdf2Wasm } from 'hash-wasm';
import { pbkdf2Async } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { ITERATIONS_PBKDF2 } from '../src/core/application';
import { hexEnOctets, octetsEnHex } from '../src/access/identifiants';
import { pbkdf2Secours, pbkdf2WebCrypto } from '../src/access/pbkdf2';
import { mediane } from './mediane.mjs';
import { blocLePlusLong } from './bloc-principal';

export interface MesureHachage {
  nom: string;
  /** Median of the runs, ms. */
  ms: number;
  hex: string;
  /** Longest time the page could not run anything else, ms (fallback only). */
  blocMaxMs?: number;
  /** The page's first derivation, engine not yet warmed up, ms (fallback only). */
  premiereMs?: number;
}

const SECRET = new TextEncoder().encode('042137');
const SEL = hexEnOctets('00ff10a0b1c2d3e4f5061728394a5b6c');

async function mesurer(nom: string, tours: number, f: () => Promise<Uint8Array | string>): Promise<MesureHachage> {
  const temps: number[] = [];
  let hex = '';
  for (let i = 0; i < tours; i++) {
    const t0 = performance.now();
    const r = await f();
    temps.push(performance.now() - t0);
    hex = typeof r === 'string' ? r : octetsEnHex(r);
  }
  return { nom, ms: mediane(temps), hex };
}

export async function executerBancHachage(tours = 3): Promise<MesureHachage[]> {
  const c = ITERATIONS_PBKDF2;
  // The page's first derivation runs while the engine still compiles the
  // compression: the one that can hold the page longest, so the heartbeat
  // watches that one. The timed runs come after it (the heartbeat itself takes
  // a little time).
  const t0 = performance.now();
  const blocMaxMs = await blocLePlusLong(() => pbkdf2Secours(SECRET, SEL, c));
  const premiereMs = performance.now() - t0;
  const secours = {
    ...(await mesurer('secours (SHA-256 déroulé)', tours, () => pbkdf2Secours(SECRET, SEL, c))),
    blocMaxMs,
    premiereMs,
  };
  return [
    await mesurer('Web Crypto', tours, () => pbkdf2WebCrypto(SECRET, SEL, c)),
    secours,
    await mesurer('@noble/hashes pbkdf2Async', 1, () => pbkdf2Async(sha256, SECRET, SEL, { c, dkLen: 32 })),
    await mesurer('hash-wasm pbkdf2', 1, () =>
      pbkdf2Wasm({ password: SECRET, salt: SEL, iterations: c, hashLength: 32, hashFunction: createSHA256(), outputType: 'hex' }),
    ),
  ];
}
