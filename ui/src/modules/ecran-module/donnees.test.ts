import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { moduleParId } from '../../core/modules/liste-modules';
import { chargerFiches, prechargerFiches, viderCacheFiches } from './donnees';

const stock = moduleParId('module4')!;

describe('lecture des listes en arrière-plan', () => {
  const ctx = baseDeTest();

  async function remplir(n: number) {
    for (let i = 0; i < n; i++) {
      await ctx.base.enregistrerFiche(stock.table, { designation: `Article ${i}` }, 'test', i % 10 === 0);
    }
  }

  it("garde les deux listes, lues par tranches, et l'ouverture ne relit pas la table", async () => {
    viderCacheFiches();
    await remplir(3200); // more than two slices
    await prechargerFiches(ctx.base, stock);
    const lecture = vi.spyOn(ctx.base, 'lireFiches');
    const reelles = await chargerFiches(ctx.base, stock, false);
    const formation = await chargerFiches(ctx.base, stock, true);
    expect(lecture).not.toHaveBeenCalled();
    expect(reelles).toHaveLength(2880);
    expect(formation).toHaveLength(320);
    expect(new Set(reelles.map((f) => f.id)).size).toBe(2880);
  });

  it("une écriture pendant la lecture n'en laisse rien : l'ouverture voit la fiche nouvelle", async () => {
    viderCacheFiches();
    await remplir(1600);
    const prechargement = prechargerFiches(ctx.base, stock);
    await ctx.base.enregistrerFiche(stock.table, { designation: 'Arrivée pendant la lecture' }, 'test');
    await prechargement;
    const reelles = await chargerFiches(ctx.base, stock, false);
    expect(reelles.some((f) => f.designation === 'Arrivée pendant la lecture')).toBe(true);
  });
});
