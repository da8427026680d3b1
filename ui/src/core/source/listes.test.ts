import { describe, expect, it } from 'vitest';
import type { Fiche } from '../types-base';
import { SeparationProgressive, separer } from './listes';

/** Records whose change dates repeat (three distinct ones), one in four a training record. */
const fiches: Fiche[] = Array.from({ length: 23 }, (_, i) => ({
  id: `f${i}`,
  modifie_le: `2026-01-0${(i * 7) % 3}T00:00:00.000Z`,
  est_formation: i % 4 === 0,
  op_uuid: `op${i}`,
  version_enregistrement: 1,
  cree_le: '',
  est_exemple: false,
}));

/** What the kept lists must be: newest change first, equal dates in the order the records came. */
function attendu(formation: boolean): string[] {
  return fiches
    .filter((f) => (f.est_formation === true) === formation)
    .map((f, rang) => ({ f, rang }))
    .sort((a, b) => String(b.f.modifie_le).localeCompare(String(a.f.modifie_le)) || a.rang - b.rang)
    .map(({ f }) => f.id);
}

describe('séparation des deux listes tranche par tranche', () => {
  it.each([[1], [2], [5], [23]])(
    'par tranches de %i : même résultat qu’en une fois, dates égales dans l’ordre d’arrivée',
    (taille) => {
      const s = new SeparationProgressive();
      for (let i = 0; i < fiches.length; i += taille) s.ajouter(fiches.slice(i, i + taille));
      const l = s.fin();
      expect(l.reelles.map((f) => f.id)).toEqual(attendu(false));
      expect(l.formation.map((f) => f.id)).toEqual(attendu(true));
      expect(separer(fiches)).toEqual(l);
    },
  );

  it('une table vide donne deux listes vides', () => {
    expect(new SeparationProgressive().fin()).toEqual({ reelles: [], formation: [] });
  });
});
