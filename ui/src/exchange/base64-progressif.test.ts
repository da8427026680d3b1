import { randomBytes } from 'node:crypto';
import { expect, it } from 'vitest';
import { Base64Progressif, enBase64 } from './base64-progressif';

it('encodes like Buffer, whatever the lengths of the pieces', () => {
  for (let n = 0; n < 8; n++) {
    const o = randomBytes(n);
    expect(enBase64(new Uint8Array(o))).toBe(o.toString('base64'));
  }
  const tout = randomBytes(3 * 0x40000 + 5);
  const b = new Base64Progressif();
  let i = 0;
  for (const taille of [1, 2, 4, 0, 3 * 0x40000 - 3, 1]) {
    b.ajouterOctets(new Uint8Array(tout.subarray(i, i + taille)));
    i += taille;
  }
  b.ajouterTexte('é€');
  expect(b.terminer()).toBe(Buffer.concat([tout.subarray(0, i), Buffer.from('é€')]).toString('base64'));
});
