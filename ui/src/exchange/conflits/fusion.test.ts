import { describe, expect, it } from 'vitest';
import type { Fiche } from '../../core/types-base';
import { fiche } from '../test-donnees';
import { analyserConflit, champsAChoisir, ficheFusionnee, origineResultat, type EtatChamp } from './fusion';

const f = (champs: Record<string, unknown>, version = 1): Fiche => fiche('a', champs, version);

describe('analyserConflit', () => {
  // [case, base, local, distant, expected state of field x]
  it.each<[string, Record<string, unknown> | undefined, Record<string, unknown>, Record<string, unknown>, EtatChamp]>([
    ['changed here only', { x: 1 }, { x: 2 }, { x: 1 }, 'fusionne-local'],
    ['changed there only', { x: 1 }, { x: 1 }, { x: 3 }, 'fusionne-distant'],
    ['both changed to the same value', { x: 1 }, { x: 2 }, { x: 2 }, 'identique'],
    ['both changed differently', { x: 1 }, { x: 2 }, { x: 3 }, 'a-choisir'],
    ['added here only', {}, { x: 'neuf' }, {}, 'fusionne-local'],
    ['added there only', {}, {}, { x: 'neuf' }, 'fusionne-distant'],
    ['removed here only', { x: 1 }, {}, { x: 1 }, 'fusionne-local'],
    ['removed there, changed here', { x: 1 }, { x: 2 }, {}, 'a-choisir'],
    ['an empty text, null and an absence are alike', { x: null }, {}, { x: '' }, 'identique'],
    ['emptied here only', { x: 'a' }, { x: '' }, { x: 'a' }, 'fusionne-local'],
    [
      'nested value changed there, members in another order here',
      { x: { tour: 88, bras: 60 } },
      { x: { bras: 60, tour: 88 } },
      { x: { tour: 90, bras: 60 } },
      'fusionne-distant',
    ],
    ['nested value changed on both sides', { x: { tour: 88 } }, { x: { tour: 89 } }, { x: { tour: 90 } }, 'a-choisir'],
    ['no base: any difference is asked', undefined, { x: 2 }, { x: 1 }, 'a-choisir'],
    ['no base: the same value is not', undefined, { x: [1, 2] }, { x: [1, 2] }, 'identique'],
  ])('%s', (_cas, base, local, distant, attendu) => {
    const champs = analyserConflit(f(local, 2), f(distant, 3), base && f(base, 1));
    expect(champs.find((c) => c.cle === 'x')?.etat ?? 'identique').toBe(attendu);
  });

  it('never lists the metadata, lists every business field once in local order first', () => {
    const local = { ...f({ b: 1, a: 1 }, 2), est_exemple: true, modifie_le: 'hier' };
    const distant = { ...f({ a: 2, c: 3 }, 5), est_formation: true };
    expect(analyserConflit(local, distant, f({ d: 0 })).map((c) => c.cle)).toEqual(['b', 'a', 'c', 'd']);
  });
});

describe('ficheFusionnee', () => {
  const base = f({ statut: 'Coupe', prix: 100, note: 'x', client: 'Awa' }, 3);
  const local = f({ statut: 'En couture', prix: 120, client: 'Awa' }, 3);
  const distant = f({ statut: 'Coupe', prix: 150, note: 'x', client: 'Awa D.', remise: 5 }, 4);
  const champs = analyserConflit(local, distant, base);

  it('takes one-sided changes without asking and the chosen side for the rest', () => {
    expect(champsAChoisir(champs)).toEqual(['prix']);
    const r = ficheFusionnee(local, distant, champs, { prix: 'distant' });
    expect(r).toEqual({ ...f({ statut: 'En couture', prix: 150, client: 'Awa D.', remise: 5 }, 3) });
    expect('note' in r).toBe(false);
    expect(origineResultat(champs, { prix: 'distant' })).toBe('fusion');
  });

  it.each([
    ['every field from here', { statut: 'A', prix: 1 }, { statut: 'B', prix: 2 }, { statut: 'local', prix: 'local' }, 'local'],
    [
      'every field from there',
      { statut: 'A', prix: 1 },
      { statut: 'B', prix: 2 },
      { statut: 'distant', prix: 'distant' },
      'distant',
    ],
    ['one from each side', { statut: 'A', prix: 1 }, { statut: 'B', prix: 2 }, { statut: 'local', prix: 'distant' }, 'fusion'],
    ['only metadata differ', { statut: 'A' }, { statut: 'A' }, {}, 'distant'],
  ] as const)('origin: %s', (_cas, l, d, choix, attendu) => {
    expect(origineResultat(analyserConflit(f(l, 1), f(d, 2)), choix)).toBe(attendu);
  });

  it('refuses to build a record while a field to choose has no choice', () => {
    expect(() => ficheFusionnee(local, distant, champs, {})).toThrow();
  });
});
