import { afterEach, describe, expect, it, vi } from 'vitest';
import { BaseLocale } from './base-locale';
import { baseDeTest, ficheDeTest } from './test-outils';
import { moduleParId } from './modules/liste-modules';
import { placerFichesRecues } from './fiches';
import { assurerJeton, derniereEcriture, jetonTable } from './jetons-tables';

const T = moduleParId('module4')!.table;
const ctx = baseDeTest();
const fiche = (id: string) => ficheDeTest(id, { designation: id });

afterEach(() => vi.restoreAllMocks());

describe('la marque d’une table de module', () => {
  it.each<[string, (b: BaseLocale) => Promise<unknown>]>([
    ['un enregistrement', (b) => b.enregistrerFiche(T, { designation: 'Fil' }, 'awa')],
    ['un enregistrement de formation', (b) => b.enregistrerFiche(T, { designation: 'Fil' }, 'awa', true)],
    ['une suppression', (b) => b.supprimerFiches(T, ['a'], 'awa')],
    ['une réception d’un autre appareil', (b) => placerFichesRecues(b, T, [fiche('r')])],
    [
      'une pierre tombale appliquée',
      (b) => b.appliquerTombstones([{ table: T, id: 'a', deleted_at: '2026-02-01T00:00:00.000Z', deleted_by: 'x' }], 'awa'),
    ],
    ['une restauration', (b) => b.restaurerDonnees({ [T]: [fiche('r')] }, 'awa')],
    ['des exemples', (b) => b.genererExemples('awa')],
    ['une écriture directe', (b) => b.table(T).put(fiche('d'))],
    ['un vidage', (b) => b.table(T).clear()],
  ])('%s la change', async (_, ecrire) => {
    await ctx.base.table(T).put(fiche('a'));
    const avant = assurerJeton(ctx.base.name, T);
    expect(avant).not.toBeNull();
    await ecrire(ctx.base);
    const apres = jetonTable(ctx.base.name, T);
    expect(apres).not.toBeNull();
    expect(apres).not.toBe(avant);
    expect(derniereEcriture(ctx.base.name, T)?.apres).toBe(apres);
  });

  it('une écriture hors des tables de module ne la change pas', async () => {
    const avant = assurerJeton(ctx.base.name, T);
    await ctx.base.journaliser('awa', 'INITIALISATION', 'session', '');
    await ctx.base.parametres.put({ cle: 'devise', valeur: 'FCFA' });
    expect(jetonTable(ctx.base.name, T)).toBe(avant);
  });

  it('une base créée à neuf, du même nom, ne garde aucune marque de l’ancienne', async () => {
    const nom = ctx.base.name;
    await ctx.base.table(T).put(fiche('a'));
    expect(jetonTable(nom, T)).not.toBeNull();
    await ctx.base.delete();
    const neuve = new BaseLocale(nom);
    await neuve.open();
    try {
      expect(jetonTable(nom, T)).toBeNull();
    } finally {
      neuve.close();
    }
    await ctx.base.open();
  });

  it('un stockage qui refuse la nouvelle marque perd l’ancienne : plus rien n’y correspond', async () => {
    const avant = assurerJeton(ctx.base.name, T);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('plein', 'QuotaExceededError');
    });
    await ctx.base.table(T).put(fiche('a'));
    expect(jetonTable(ctx.base.name, T)).toBeNull();
    expect(derniereEcriture(ctx.base.name, T)).toEqual({ avant, apres: null });
    expect(assurerJeton(ctx.base.name, T)).toBeNull();
  });
});
