// Random identifiers from crypto.getRandomValues: pages that collaborators open
// over plain HTTP on the workshop network are not a secure context, so
// crypto.randomUUID is missing there while getRandomValues is not.

// getRandomValues refuses more than 65 536 bytes per call.
const MORCEAU_MAX = 65536;

export function octetsAleatoires(n: number): Uint8Array {
  if (!Number.isInteger(n) || n < 0) throw new RangeError(`Nombre d’octets invalide\u00a0: ${n}`);
  const octets = new Uint8Array(n);
  for (let debut = 0; debut < n; debut += MORCEAU_MAX) {
    crypto.getRandomValues(octets.subarray(debut, Math.min(n, debut + MORCEAU_MAX)));
  }
  return octets;
}

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));

export function enHex(octets: Uint8Array): string {
  let s = '';
  for (const o of octets) s += HEX[o];
  return s;
}

/** Random UUID version 4 in its textual form (lower case). */
export function nouvelUuid(): string {
  const o = octetsAleatoires(16);
  o[6] = (o[6] & 0x0f) | 0x40; // version 4
  o[8] = (o[8] & 0x3f) | 0x80; // variant 10xx
  const h = enHex(o);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}
