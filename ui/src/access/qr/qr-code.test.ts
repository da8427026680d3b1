import { describe, expect, it } from 'vitest';
import { EXP, LOG, MOT_FORMAT, PREFIXE_DATA_URI, correctionBloc, multiplier, qrCodeSvg, symboleQr } from './qr-code';
import { documentSvg, lireQr as decoder } from './test-lecture-qr';

const utf8 = (t: string) => new TextEncoder().encode(t);
const lien = (adresse: string) => `${adresse}/rejoindre-equipe?invite=004217`;

describe('GF(256)', () => {
  it('builds the exponent and logarithm tables of 0x11D', () => {
    expect([EXP[0], EXP[1], EXP[7], EXP[8], EXP[254], EXP[255], EXP[511]]).toEqual([1, 2, 128, 29, 142, 1, 2]);
    for (let i = 0; i < 255; i++) expect(LOG[EXP[i]]).toBe(i);
    expect(new Set(EXP.subarray(0, 255)).size).toBe(255);
    expect(multiplier(0, 7)).toBe(0);
    expect(multiplier(0x80, 2)).toBe(0x1d);
  });

  it('gives the error-correction codewords of the standard example (1-M "01234567")', () => {
    const donnees = Uint8Array.of(16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17);
    expect([...correctionBloc(donnees, 10)]).toEqual([165, 36, 212, 193, 237, 54, 199, 135, 44, 85]);
  });
});

describe('qrCodeSvg', () => {
  it.each([
    ['empty text', 1, 0, ''],
    ['17 bytes', 1, 17, 'a'.repeat(17)],
    ['18 bytes', 2, 18, 'a'.repeat(18)],
    ['53-byte invitation link', 3, 53, lien('http://10.0.0.57:47820')],
    ['56-byte invitation link', 4, 56, lien('http://192.168.1.27:47820')],
    ['106 bytes', 5, 106, 'x'.repeat(106)],
    ['107 bytes (two blocks)', 6, 107, 'x'.repeat(107)],
    ['154 bytes', 7, 154, 'y'.repeat(154)],
    ['192 bytes', 8, 192, 'z'.repeat(192)],
    ['193 bytes', 8, 192, 'z'.repeat(193)],
    ['accented text', 4, 61, 'Bonjour Adjoua Kouassi — tenue brodée, ourlet à reprendre'],
  ])('%s → version %i holding %i bytes, decoded back exactly', (_cas, version, gardes, texte) => {
    const s = symboleQr(texte);
    expect([s.version, s.taille, s.octets.length]).toEqual([version, 17 + 4 * version, gardes]);

    const uri = qrCodeSvg(texte, 200);
    const svg = documentSvg(uri);
    const w = s.taille + 8;
    expect(svg.startsWith(`<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200" viewBox="0 0 ${w} ${w}">`)).toBe(true);
    expect(svg).toContain('<rect width="100%" height="100%" fill="#FFFFFF"/>');

    const attendu = [...utf8(texte).subarray(0, gardes)];
    const lu = decoder(uri);
    expect(lu?.version).toBe(version);
    expect(lu?.octets).toEqual(attendu);
    // The bottom-right corner holds the first bits of the mode indicator: a
    // smudge there reads back only if the error-correction codewords are right.
    expect(decoder(uri, [[w - 5, w - 5], [w - 6, w - 5]])?.octets).toEqual(attendu);
  });

  it('cuts a text longer than 192 bytes inside a multi-byte character without failing', () => {
    const texte = `${'é'.repeat(95)}aé`; // 193 bytes: the last é loses its second byte
    const s = symboleQr(texte);
    expect([s.version, s.octets.length]).toEqual([8, 192]);
    expect(decoder(qrCodeSvg(texte))?.octets).toEqual([...utf8(texte).subarray(0, 192)]);
  });

  it('percent-encodes the whole document and uses the default size of 220 px', () => {
    const uri = qrCodeSvg('https://exemple.test/?a=1&b=2');
    expect(/^[A-Za-z0-9\-_.!~*'()%]*$/.test(uri.slice(PREFIXE_DATA_URI.length))).toBe(true);
    expect(documentSvg(uri)).toContain('width="220" height="220"');
  });

  it('converts any value to text and gives the same image for the same text', () => {
    expect(qrCodeSvg(123456)).toBe(qrCodeSvg('123456'));
    expect(qrCodeSvg(null)).toBe(qrCodeSvg(''));
    const t = lien('http://10.0.0.5:47820');
    expect(qrCodeSvg(t, 200)).toBe(qrCodeSvg(t, 200));
  });

  it('writes the level L / mask 000 format word in both copies and the version word from version 7', () => {
    const s = symboleQr('v'.repeat(150));
    const S = s.taille;
    const bit = (k: number) => ((MOT_FORMAT >>> k) & 1) === 1;
    const ligneHaut = [0, 1, 2, 3, 4, 5, 7, 8].map((r) => s.modules[r][8]);
    expect(ligneHaut).toEqual([0, 1, 2, 3, 4, 5, 6, 7].map(bit));
    const droite = [0, 1, 2, 3, 4, 5, 6, 7].map((k) => s.modules[8][S - 1 - k]);
    expect(droite).toEqual([0, 1, 2, 3, 4, 5, 6, 7].map(bit));
    expect(s.modules[S - 8][8]).toBe(true);
    // Version 7 word 0x07C94, bit 0 at (0, S - 11) and its mirror.
    const mot = 0x07c94;
    for (let k = 0; k < 18; k++) {
      const attendu = ((mot >>> k) & 1) === 1;
      expect(s.modules[Math.floor(k / 3)][S - 11 + (k % 3)]).toBe(attendu);
      expect(s.modules[S - 11 + (k % 3)][Math.floor(k / 3)]).toBe(attendu);
    }
  });
});
