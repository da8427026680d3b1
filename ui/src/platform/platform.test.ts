import { afterEach, describe, expect, it, vi } from 'vitest';
import { nouvelUuid, octetsAleatoires } from './aleatoire';
import { dateDuJour, horodatageIso } from './horloge';
import { hotePresent, invoquerHote } from './hote';
import { sha256Hex } from './sha256';

describe('identifiants aléatoires', () => {
  it('produit des UUID v4 distincts même sans crypto.randomUUID', () => {
    const original = crypto.randomUUID;
    Object.defineProperty(crypto, 'randomUUID', { value: undefined, configurable: true });
    try {
      const vus = new Set<string>();
      for (let i = 0; i < 500; i++) {
        const u = nouvelUuid();
        expect(u).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
        vus.add(u);
      }
      expect(vus.size).toBe(500);
    } finally {
      Object.defineProperty(crypto, 'randomUUID', { value: original, configurable: true });
    }
  });

  it('remplit au-delà de la limite de 65 536 octets par appel', () => {
    const o = octetsAleatoires(200_000);
    expect(o.length).toBe(200_000);
    // The tail must be filled too, not left at zero.
    expect(o.subarray(150_000).some((x) => x !== 0)).toBe(true);
    expect(() => octetsAleatoires(-1)).toThrow();
  });
});

describe('horloge', () => {
  it('écrit un horodatage ISO UTC de 24 caractères avec millisecondes', () => {
    expect(horodatageIso(Date.UTC(2026, 10, 29, 8, 5, 3, 7))).toBe('2026-11-29T08:05:03.007Z');
  });

  it('donne la date du jour dans le calendrier local', () => {
    // 23:30 local time must stay on the local day whatever the UTC date is.
    expect(dateDuJour(new Date(2026, 0, 5, 23, 30))).toBe('05/01/2026');
  });
});

describe('sha256Hex', () => {
  it.each([
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
    // UTF-8 bytes (c3 a9), not UTF-16 code units
    ['\u00e9', '4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c'],
  ])('hache %j', (texte, attendu) => {
    expect(sha256Hex(texte)).toBe(attendu);
  });
});

describe('pont hôte', () => {
  type Global = { __KORVEL_HOST__?: unknown };
  afterEach(() => {
    delete (globalThis as Global).__KORVEL_HOST__;
  });

  it.each([
    ['absent', undefined],
    ['sans invoke', {}],
    ['invoke qui n\'est pas une fonction', { invoke: 'x' }],
  ])('refuse un pont %s', async (_cas, pont) => {
    if (pont !== undefined) (globalThis as Global).__KORVEL_HOST__ = pont;
    expect(hotePresent()).toBe(false);
    await expect(invoquerHote('ouvrir_url_externe', { url: 'u' })).rejects.toThrow();
  });

  it('transmet la commande et ses arguments, et la réponse ou le refus de l\'hôte', async () => {
    const invoke = vi.fn().mockResolvedValueOnce('/chemin').mockRejectedValueOnce(new Error('refus'));
    (globalThis as Global).__KORVEL_HOST__ = { invoke };
    expect(hotePresent()).toBe(true);
    expect(await invoquerHote('enregistrer_fichier_local', { nomFichier: 'a.pdf' })).toBe('/chemin');
    expect(invoke).toHaveBeenCalledWith('enregistrer_fichier_local', { nomFichier: 'a.pdf' });
    await expect(invoquerHote('ouvrir_url_externe', {})).rejects.toThrow('refus');
  });
});
