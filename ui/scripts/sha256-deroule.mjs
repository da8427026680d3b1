// Writes src/access/sha256-deroule.ts: the SHA-256 compression written out in
// full for the PBKDF2 fallback. Phones reach the workshop's LAN pages over
// plain HTTP, so they have no crypto.subtle and derive 600 000 iterations in
// script; a straight-line compression on local variables is about twice as
// fast as a generic block function reading a DataView.
//
// Three functions come out:
// - `compresser(etat, bloc)`: one block of sixteen 32-bit words, any content
//   (used twice per derivation, for the HMAC pad states);
// - `compresser32(etat, message, sortie)`: the last block of a hash of a
//   32-byte message after a 64-byte block (the pad block). It is always
//   padded the same way, so the padding words and every schedule word or
//   round constant they fix are folded here, at generation time;
// - `iterer(interne, externe, u, t, r, n)`: n PBKDF2 rounds, two calls to
//   `compresser32` each. The inner and outer hashes share that one function
//   on purpose: the engine compiles a function of one compression several
//   times faster, and to faster code, than one holding both, so the first
//   derivation of a page reaches full speed sooner.
//
//   node scripts/sha256-deroule.mjs          (rewrites the file)
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const CIBLE = join(dirname(fileURLToPath(import.meta.url)), '..', 'src', 'access', 'sha256-deroule.ts');

const K = [
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
  0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
  0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
  0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
  0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
  0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
  0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
];
const IV = [0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19];

// Constants are written as signed 32-bit values so that every term of a sum
// is a small integer to the JIT, which then keeps the sums in 32-bit registers.
const hex = (n) => {
  const signe = n | 0;
  return signe < 0 ? `(-0x${(-signe).toString(16)})` : `0x${signe.toString(16).padStart(8, '0')}`;
};
const rotr = (x, n) => ((x >>> n) | (x << (32 - n))) >>> 0;
const petitSigma0 = (x) => (rotr(x, 7) ^ rotr(x, 18) ^ (x >>> 3)) >>> 0;
const petitSigma1 = (x) => (rotr(x, 17) ^ rotr(x, 19) ^ (x >>> 10)) >>> 0;
const rot = (v, n) => `(${v} >>> ${n} | ${v} << ${32 - n})`;
const texteSigma0 = (v) => `(${rot(v, 7)} ^ ${rot(v, 18)} ^ ${v} >>> 3)`;
const texteSigma1 = (v) => `(${rot(v, 17)} ^ ${rot(v, 19)} ^ ${v} >>> 10)`;

/**
 * Lines of one compression. `etat`: eight expressions of the input state;
 * `message`: sixteen words, each a variable name (text) or a constant
 * (number); `sorties`: eight variables that receive the new state.
 */
function compression(etat, message, sorties, retrait) {
  const lignes = [];
  const ecrire = (l) => lignes.push(retrait + l);
  const W = [...message];
  let noms = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'];
  ecrire(`let ${noms.map((n, i) => `${n} = ${etat[i]}`).join(', ')};`);
  for (let t = 0; t < 64; t++) {
    if (t >= 16) {
      // W[t] = σ1(W[t-2]) + W[t-7] + σ0(W[t-15]) + W[t-16], constants folded.
      let constante = 0;
      const termes = [];
      const ajouter = (w, f, texte) => {
        if (typeof w === 'number') constante = (constante + f(w)) >>> 0;
        else termes.push(texte(w));
      };
      const tel = (x) => x;
      // The engine adds left to right as written: the word two back, computed
      // last, comes last, so that the sum of the others does not wait for it.
      ajouter(W[t - 16], tel, tel);
      ajouter(W[t - 7], tel, tel);
      ajouter(W[t - 15], petitSigma0, texteSigma0);
      ajouter(W[t - 2], petitSigma1, texteSigma1);
      if (termes.length === 0) W[t] = constante;
      else {
        if (constante !== 0) termes.splice(termes.length - 1, 0, hex(constante));
        ecrire(`const w${t} = (${termes.join(' + ')}) | 0;`);
        W[t] = `w${t}`;
      }
    }
    const [A, B, C, D, E, F, G, H] = noms;
    const kw = typeof W[t] === 'number' ? hex((K[t] + W[t]) >>> 0) : `${hex(K[t])} + ${W[t]}`;
    // Σ1(e) = ror(e ^ ror(e, 5) ^ ror(e, 19), 6), and Σ0 likewise: the
    // textbook result, but the last rotation acts on a temporary, which a
    // two-operand rotate (x86) takes without first copying e.
    const declarer = t === 0 ? 'let ' : '';
    ecrire(`${declarer}se = ${E} ^ ${rot(E, 5)} ^ ${rot(E, 19)};`);
    ecrire(`${declarer}sa = ${A} ^ ${rot(A, 11)} ^ ${rot(A, 20)};`);
    const sigma1 = rot('se', 6);
    const sigma0 = rot('sa', 2);
    // The engine adds left to right as written, so the terms that do not wait
    // for this round's e come first: the round's critical path is then the
    // last two additions, not the whole sum.
    ecrire(`${H} = (${H} + ${kw} + (${G} ^ (${E} & (${F} ^ ${G}))) + ${sigma1}) | 0;`);
    ecrire(`${D} = (${D} + ${H}) | 0;`);
    // Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)), and this round's a ^ b is the
    // next round's b ^ c: one operation less per round. The two names swap.
    const [x, y] = t % 2 === 0 ? ['xa', 'xb'] : ['xb', 'xa'];
    if (t === 0) ecrire(`let ${y} = ${B} ^ ${C};`);
    ecrire(`${declarer}${x} = ${A} ^ ${B};`);
    ecrire(`${H} = (${H} + (${sigma0} + (${B} ^ (${x} & ${y})))) | 0;`);
    // The variables rotate by name, not by value: no moves between rounds.
    noms = [H, A, B, C, D, E, F, G];
  }
  noms.forEach((n, i) => ecrire(`${sorties[i]} = (${etat[i]} + ${n}) | 0;`));
  return lignes;
}

const huit = (prefixe) => Array.from({ length: 8 }, (_, i) => `${prefixe}${i}`);

export function genererSource() {
  const blocMots = Array.from({ length: 16 }, (_, i) => `m${i}`);
  const generique = [
    ...blocMots.map((m, i) => `  const ${m} = bloc[${i}] | 0;`),
    ...compression(
      Array.from({ length: 8 }, (_, i) => `etat[${i}]`),
      blocMots,
      Array.from({ length: 8 }, (_, i) => `etat[${i}]`),
      '  ',
    ),
  ];
  // A 32-byte message after one 64-byte block: the marker bit right after it,
  // zeros, and the length in bits, (64 + 32) × 8.
  const padding32 = [0x80000000, 0, 0, 0, 0, 0, 0, (64 + 32) * 8];
  const court = compression(
    huit('s'),
    [...huit('m'), ...padding32],
    Array.from({ length: 8 }, (_, i) => `sortie[${i}]`),
    '  ',
  );

  return `// GENERATED by scripts/sha256-deroule.mjs: edit the generator, not this file.
// SHA-256 compression written out in full for the PBKDF2 fallback (pages
// without crypto.subtle); the derivation itself is in pbkdf2.ts.

export const IV_SHA256: readonly number[] = [${IV.map((n) => `0x${n.toString(16)}`).join(', ')}];

/** One SHA-256 block: \`etat\` (8 words) updated in place with \`bloc\` (16 big-endian words). */
export function compresser(etat: Int32Array, bloc: Int32Array): void {
${generique.join('\n')}
}

/**
 * The last block of a hash whose message is one 64-byte block then 32 bytes:
 * \`etat\` (8 words) after the first block, \`message\` the 32 bytes (8 words),
 * the digest written to \`sortie\` (8 words).
 */
export function compresser32(etat: Int32Array, message: Int32Array, sortie: Int32Array): void {
${huit('s')
  .map((v, k) => `  const ${v} = etat[${k}] | 0;`)
  .join('\n')}
${huit('m')
  .map((v, k) => `  const ${v} = message[${k}] | 0;`)
  .join('\n')}
${court.join('\n')}
}

/**
 * n rounds of PBKDF2-HMAC-SHA-256 with a 32-byte output: U = HMAC(U), T ^= U.
 * \`interne\`, \`externe\`: the pad states (8 words each); \`u\`, \`t\`: read
 * and written back; \`r\`: room for the inner digest (8 words).
 */
export function iterer(interne: Int32Array, externe: Int32Array, u: Int32Array, t: Int32Array, r: Int32Array, n: number): void {
  for (let k = 0; k < n; k++) {
    compresser32(interne, u, r);
    compresser32(externe, r, u);
${huit('t')
  .map((v, k) => `    t[${k}] ^= u[${k}];`)
  .join('\n')}
  }
}
`;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  writeFileSync(CIBLE, genererSource());
  console.log(`Écrit : ${CIBLE}`);
}
