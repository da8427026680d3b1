import { describe, expect, it } from 'vitest';
import { Cadence } from './cadence';
import { lireJsonParTranches } from './json-par-tranches';

// A budget of zero makes the reader yield at every chance: the slicing itself is exercised.
const pressee = () => new Cadence(0);

describe('lireJsonParTranches', () => {
  const valides = [
    '{}',
    '[]',
    ' 42 ',
    '"texte"',
    '{"a":1,"b":[1,2,{"c":"}]\\"{"}],"d":{"e":[[]]},"f":null,"g":true,"h":-1.5e3}',
    '{\n  "tables": {\n    "t": [\n      {"id": "x", "n": "é\\u00e9\\\\"}\n    ]\n  },\n  "vide": [ ]\n}',
    '[{"x":1} , {"y":[2,3]}]',
    '{"a":1,"a":2}',
    '{"__proto__":{"pollue":true}}',
  ];
  it.each(valides)('gives what JSON.parse gives for %j', async (texte) => {
    for (const profondeur of [1, 2, 3]) {
      const lu = await lireJsonParTranches(texte, { profondeur, cadence: pressee() });
      expect(lu).toEqual(JSON.parse(texte));
    }
    expect(({} as Record<string, unknown>).pollue).toBeUndefined();
  });

  const invalides = ['', '{', '{"a":1,}', '[1,]', '{"a" 1}', '{"a":1}}', '{"a":[1}', '{a:1}', '[1 2]', '{"a":"\\"}', 'nul', '{"a":1} x', '\ufeff{}'];
  it.each(invalides)('refuses %j like JSON.parse', async (texte) => {
    expect(() => JSON.parse(texte)).toThrow();
    await expect(lireJsonParTranches(texte, { profondeur: 2, cadence: pressee() })).rejects.toThrow();
  });

  it('reads bytes as their UTF-8 text, a file byte-order mark dropped', async () => {
    const octets = new TextEncoder().encode('{"nom":"Élodie","liste":[{"a":"ü"}]}');
    expect(await lireJsonParTranches(octets, { profondeur: 2 })).toEqual({ nom: 'Élodie', liste: [{ a: 'ü' }] });
    expect(await lireJsonParTranches(new Uint8Array([0xef, 0xbb, 0xbf, ...octets]))).toEqual({ nom: 'Élodie', liste: [{ a: 'ü' }] });
  });

  it('reads named byte arrays into bytes, whatever the layout, and refuses non-bytes', async () => {
    const octets = Array.from({ length: 70_000 }, (_, i) => (i * 7) % 256);
    const texte = JSON.stringify({ version: 1, donnees: octets, sel: [0, 255] }, null, 2);
    const avancement: number[] = [];
    const lu = (await lireJsonParTranches(texte, {
      membresOctets: ['donnees', 'sel', 'iv'],
      cadence: pressee(),
      progression: (f) => avancement.push(f),
    })) as Record<string, unknown>;
    expect(lu.version).toBe(1);
    expect(lu.donnees).toBeInstanceOf(Uint8Array);
    expect([...(lu.donnees as Uint8Array)]).toEqual(octets);
    expect([...(lu.sel as Uint8Array)]).toEqual([0, 255]);
    expect(avancement.at(-1)).toBe(1);
    expect(avancement.length).toBeGreaterThan(1);

    expect([...((await lireJsonParTranches('{"iv":[ ],"donnees":[7,8]}', { membresOctets: ['iv', 'donnees'] })) as { donnees: Uint8Array }).donnees]).toEqual([7, 8]);
    // Not an array: kept as JSON.parse reads it, for the caller to refuse.
    expect(await lireJsonParTranches('{"donnees":"abc"}', { membresOctets: ['donnees'] })).toEqual({ donnees: 'abc' });
    for (const mauvais of ['256', '-1', '1.5', '01', '"1"', '1e2', '']) {
      await expect(lireJsonParTranches(`{"donnees":[1,${mauvais}]}`, { membresOctets: ['donnees'] })).rejects.toThrow();
    }
  });
});
