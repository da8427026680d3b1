import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from './test-outils';
import { TABLES_MODULES } from './modules/liste-modules';
import { chargerExemples, retirerExemples } from './exemples';
import { MESSAGE_DROIT_ECRITURE, MESSAGE_DROIT_PARAMETRES, droitsDuRole } from './roles';

const ctx = baseDeTest();

const dernierDetails = async () => {
  const e = (await ctx.base.lireJournalRecent(1))[0];
  return `${e.action} ${e.cible} ${e.details}`;
};

const toutesLesTables = async () =>
  Object.fromEntries(await Promise.all(TABLES_MODULES.map(async (t) => [t, await ctx.base.table(t).toArray()])));

describe('exemples', () => {
  it('en crée 15 puis 0, journalisés à chaque fois, et recrée un exemple supprimé', async () => {
    const b = ctx.base;
    expect(await b.genererExemples('awa')).toBe(15);
    expect(await dernierDetails()).toBe('GENERATION_EXEMPLES tous_modules nb=15');
    expect(await b.genererExemples('awa')).toBe(0);
    expect(await dernierDetails()).toBe('GENERATION_EXEMPLES tous_modules nb=0');

    const ex = await b.table('commandes_couture').get('ex-module1-2');
    expect(ex).toMatchObject({
      op_uuid: 'op-ex-module1-2', version_enregistrement: 1, est_exemple: true, est_formation: false,
      montant_total: 20000, reste_a_payer: 10000,
    });
    expect(ex.cree_le).toBe(ex.modifie_le);

    await b.supprimerFiches('caisse_couture', ['ex-module5-3'], 'awa');
    expect(await b.genererExemples('awa')).toBe(1);
  });

  it('l’effacement garde les exemples modifiés et n’écrit aucune pierre tombale', async () => {
    const b = ctx.base;
    await b.genererExemples('awa');
    // Editing a sample from a form saves est_exemple false: it becomes a real record.
    await b.enregistrerFiche('clientes_mesures', { id: 'ex-module2-1', telephone: '+242 06 000 00 00', est_exemple: false }, 'awa');
    await b.enregistrerFiche('clientes_mesures', { id: 'vraie', nom_cliente: 'Awa' }, 'awa');

    expect(await b.effacerExemples('awa')).toBe(14);
    expect(await dernierDetails()).toBe('EFFACEMENT_EXEMPLES tous_modules nb=14');
    expect((await b.table('clientes_mesures').toArray()).map((f) => f.id).sort()).toEqual(['ex-module2-1', 'vraie']);
    expect(await b.lireTombstones()).toEqual([]);

    // The edited sample keeps its id: a new generation does not overwrite it.
    expect(await b.genererExemples('awa')).toBe(14);
    expect((await b.table('clientes_mesures').get('ex-module2-1')).telephone).toBe('+242 06 000 00 00');
    expect(await b.effacerExemples('awa')).toBe(14);
    expect(await b.effacerExemples('awa')).toBe(0);
    expect(await dernierDetails()).toBe('EFFACEMENT_EXEMPLES tous_modules nb=0');
  });
});

describe('exemples selon le rôle', () => {
  it.each([
    ['lecteur', false, MESSAGE_DROIT_ECRITURE, MESSAGE_DROIT_PARAMETRES],
    ['operateur', false, '15 exemples créés.', MESSAGE_DROIT_PARAMETRES],
    ['gestionnaire', false, '15 exemples créés.', MESSAGE_DROIT_PARAMETRES],
    ['proprietaire', true, MESSAGE_DROIT_ECRITURE, MESSAGE_DROIT_PARAMETRES],
    ['proprietaire', false, '15 exemples créés.', '15 exemples supprimés (vos fiches réelles sont préservées).'],
  ])('%s (secondaire : %s)', async (role, secondaire, creation, effacement) => {
    const d = { utilisateur: 'awa', droits: droitsDuRole(role), secondaire };
    const cree = await chargerExemples(ctx.base, d);
    expect(cree).toEqual({ ok: creation.endsWith('créés.'), message: creation });
    const efface = await retirerExemples(ctx.base, d);
    expect(efface).toEqual({ ok: effacement.includes('supprimés'), message: effacement });
    // A refusal writes nothing, not even a journal line.
    const attendues = (cree.ok ? 1 : 0) + (efface.ok ? 1 : 0);
    expect(await ctx.base.journal.count()).toBe(attendues);
  });

  it('un échec de la base donne un message et ne lève pas', async () => {
    const d = { utilisateur: 'awa', droits: droitsDuRole('proprietaire'), secondaire: false };
    const espion = vi.spyOn(ctx.base, 'transaction').mockRejectedValue(new Error('disque'));
    expect(await chargerExemples(ctx.base, d)).toEqual({
      ok: false, message: 'Les exemples n’ont pas pu être créés. Aucune fiche n’a été modifiée.',
    });
    expect((await retirerExemples(ctx.base, d)).ok).toBe(false);
    espion.mockRestore();
  });
});

describe('restaurerDonnees', () => {
  const fiche = (id: string) => ({ id, op_uuid: `op-${id}`, version_enregistrement: 7, cree_le: 'c', modifie_le: 'm', est_exemple: false, est_formation: true });

  it('ne touche que les tables présentes et remplace la structure en entier', async () => {
    const b = ctx.base;
    await b.genererExemples('awa');
    await b.parametres.put({ cle: 'structure', valeur: { nomOrganisme: 'Ancien', villeSignature: 'Pointe-Noire' } });
    await b.supprimerFiches('stock_mercerie', ['ex-module4-1'], 'awa');
    const avant = await toutesLesTables();
    const tombes = await b.lireTombstones();

    const r = await b.restaurerDonnees(
      { commandes_couture: [fiche('r1'), fiche('r2')], clientes_mesures: [], structure: { nomOrganisme: 'Atelier Lina' }, comptes: [{ id: 'pirate' }] },
      'awa',
    );
    expect(r).toEqual({ tablesRestaurees: 2, lignesRestaurees: 2, structure: { nomOrganisme: 'Atelier Lina' } });
    const apres = await toutesLesTables();
    expect(apres.commandes_couture).toEqual([fiche('r1'), fiche('r2')]); // as given, nothing stamped
    expect(apres.clientes_mesures).toEqual([]);
    for (const t of ['catalogue_modeles', 'stock_mercerie', 'caisse_couture']) expect(apres[t]).toEqual(avant[t]);
    expect((await b.parametres.get('structure'))?.valeur).toEqual({ nomOrganisme: 'Atelier Lina' });
    expect((await b.lireStructure()).villeSignature).toBe('Brazzaville');
    expect(await b.comptes.count()).toBe(0);
    expect(await b.lireTombstones()).toEqual(tombes);
    expect(await dernierDetails()).toBe('RESTAURATION_SAUVEGARDE base_locale tables=2;lignes=2');

    const sansStructure = await b.restaurerDonnees({ caisse_couture: [fiche('c')] }, 'awa');
    expect(sansStructure).toEqual({ tablesRestaurees: 1, lignesRestaurees: 1 });
    expect((await b.parametres.get('structure'))?.valeur).toEqual({ nomOrganisme: 'Atelier Lina' });
  });

  it('un échec au milieu laisse toutes les tables, la structure et le journal comme avant', async () => {
    const b = ctx.base;
    await b.genererExemples('awa');
    await b.parametres.put({ cle: 'structure', valeur: { nomOrganisme: 'Ancien' } });
    const avant = { tables: await toutesLesTables(), structure: await b.parametres.toArray(), journal: await b.journal.toArray() };
    const inchange = async () =>
      expect({ tables: await toutesLesTables(), structure: await b.parametres.toArray(), journal: await b.journal.toArray() }).toEqual(avant);

    // Third table: a value IndexedDB cannot store, after two tables were already cleared and refilled.
    const donnees = {
      commandes_couture: [fiche('r1')],
      clientes_mesures: [fiche('r2')],
      catalogue_modeles: [{ ...fiche('r3'), illisible: () => 0 }],
      structure: { nomOrganisme: 'Nouveau' },
    };
    await expect(b.restaurerDonnees(donnees, 'awa')).rejects.toThrow();
    await inchange();

    // Same with the failure coming from the storage layer itself.
    const table = b.table('stock_mercerie');
    const espion = vi.spyOn(table, 'bulkPut').mockRejectedValueOnce(new Error('QuotaExceededError'));
    await expect(b.restaurerDonnees({ ...donnees, catalogue_modeles: [], stock_mercerie: [fiche('r4')] }, 'awa')).rejects.toThrow('QuotaExceededError');
    espion.mockRestore();
    await inchange();

    // A record without its key is refused before anything is cleared.
    await expect(b.restaurerDonnees({ commandes_couture: [{ nom_cliente: 'sans id' }] }, 'awa')).rejects.toThrow('sans identifiant');
    await expect(b.restaurerDonnees(null, 'awa')).rejects.toThrow();
    await inchange();
  });
});
