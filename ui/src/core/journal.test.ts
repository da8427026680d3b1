import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from './test-outils';
import {
  HASH_INITIAL, construireEntree, horodatageSuivant, texteChaine, verifierChaine,
} from './journal';
import type { EntreeJournal } from './types-base';
import { sha256Hex } from '../platform/sha256';

const ctx = baseDeTest();

/** A chain of n entries, 10 ms apart, built without the store. */
function chaine(n: number): EntreeJournal[] {
  const entrees: EntreeJournal[] = [];
  for (let i = 0; i < n; i++) {
    entrees.push(construireEntree(entrees[i - 1], { utilisateur: `u${i}`, action: 'CREATION', cible: `t:${i}`, details: `version=${i}` }, Date.UTC(2026, 0, 1) + i * 10));
  }
  return entrees;
}

describe('horodatage strictement croissant', () => {
  const t0 = '2026-03-01T10:00:00.500Z';
  it.each([
    ['journal vide', undefined, Date.parse(t0), t0],
    ['horloge en avance', t0, Date.parse(t0) + 40, '2026-03-01T10:00:00.540Z'],
    ['même milliseconde', t0, Date.parse(t0), '2026-03-01T10:00:00.501Z'],
    ['horloge reculée', t0, Date.parse(t0) - 3_600_000, '2026-03-01T10:00:00.501Z'],
    ['dernier illisible', 'n/a', Date.parse(t0), t0],
  ])('%s', (_cas, dernier, maintenant, attendu) => {
    expect(horodatageSuivant(dernier, maintenant)).toBe(attendu);
  });
});

describe('chaîne SHA-256', () => {
  it('hache le texte chaîné tel quel, barres verticales comprises', () => {
    const e = construireEntree(undefined, { utilisateur: 'awa', action: 'MAJ_PARAMETRES', cible: 'structure', details: 'A|B' }, Date.UTC(2026, 0, 1));
    expect(e.hash_precedent).toBe(HASH_INITIAL);
    expect(texteChaine(e)).toBe(`${'0'.repeat(64)}|2026-01-01T00:00:00.000Z|awa|MAJ_PARAMETRES|structure|A|B`);
    expect(e.hash_courant).toBe(sha256Hex(texteChaine(e)));
    expect(e.horodatage).toHaveLength(24);
  });

  it.each(['horodatage', 'utilisateur', 'action', 'cible', 'details', 'hash_courant', 'hash_precedent'] as const)(
    'une modification de %s à la position k est signalée à k',
    (champ) => {
      const entrees = chaine(6);
      const k = 3;
      const v = entrees[k][champ];
      // Changes one character; for horodatage the last ms digit, so the order stays.
      entrees[k] = { ...entrees[k], [champ]: champ === 'horodatage' ? v.replace(/0Z$/, '1Z') : `${v.slice(0, -1)}${v.endsWith('x') ? 'y' : 'x'}` };
      expect(entrees[k][champ]).not.toBe(v);
      expect(verifierChaine(entrees)).toEqual({ intact: false, total: 6, anomalieIndex: k });
    },
  );

  it('détecte une entrée retirée au milieu, pas à la fin ni un id changé', () => {
    const entrees = chaine(5);
    expect(verifierChaine(entrees)).toEqual({ intact: true, total: 5 });
    expect(verifierChaine([...entrees.slice(0, 2), ...entrees.slice(3)])).toEqual({ intact: false, total: 4, anomalieIndex: 2 });
    expect(verifierChaine(entrees.slice(0, 4)).intact).toBe(true);
    expect(verifierChaine(entrees.map((e) => ({ ...e, id: 'autre' }))).intact).toBe(true);
  });
});

describe('journal dans la base', () => {
  it('vide : chaîne intacte de 0 entrée', async () => {
    expect(await ctx.base.verifierJournal()).toEqual({ intact: true, total: 0 });
    expect(await ctx.base.lireJournalRecent()).toEqual([]);
  });

  it('reste intact sur des milliers d’ajouts dans la même milliseconde, même concurrents', async () => {
    const b = ctx.base;
    const horloge = vi.spyOn(Date, 'now').mockReturnValue(Date.UTC(2026, 5, 1, 12));
    try {
      for (let lot = 0; lot < 40; lot++) {
        // Appends started together must still each take a distinct predecessor.
        await Promise.all(Array.from({ length: 50 }, (_, i) => b.journaliser('awa', 'CREATION', `t:${lot}-${i}`, 'version=1')));
      }
      // Clock set back by a day: the order must not move.
      horloge.mockReturnValue(Date.UTC(2026, 4, 31, 12));
      await b.journaliser('awa', 'MODIFICATION', 't:fin', 'version=2');
    } finally {
      horloge.mockRestore();
    }
    expect(await b.verifierJournal()).toEqual({ intact: true, total: 2001 });
    const entrees = await b.journal.orderBy('horodatage').toArray();
    expect(new Set(entrees.map((e) => e.horodatage)).size).toBe(2001);
    expect(entrees.at(-1)?.cible).toBe('t:fin');
  }, 60_000); // heavy on a shared machine; no time is asserted

  it('signale l’entrée k modifiée dans la base, et lit les plus récentes en premier', async () => {
    const b = ctx.base;
    for (let i = 0; i < 6; i++) await b.journaliser('awa', 'CREATION', `t:${i}`, `version=${i}`);
    expect((await b.lireJournalRecent(3)).map((e) => e.cible)).toEqual(['t:5', 't:4', 't:3']);
    expect(await b.lireJournalRecent(0)).toEqual([]);

    const cible = (await b.journal.orderBy('horodatage').toArray())[2];
    await b.journal.put({ ...cible, utilisateur: 'intrus' });
    expect(await b.verifierJournal()).toEqual({ intact: false, total: 6, anomalieIndex: 2 });
  });
});
