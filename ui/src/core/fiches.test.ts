import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from './test-outils';
import { NOM_BASE } from './schema';

const ctx = baseDeTest();
const T = 'commandes_couture';

describe('schéma', () => {
  it('nomme la base et déclare tables et index depuis les modules', () => {
    expect(NOM_BASE).toBe('korvel_com_korvel_vestora');
    const b = ctx.base;
    expect(b.verno).toBe(1);
    const indexes = Object.fromEntries(
      b.tables.map((t) => [t.name, [t.schema.primKey.keyPath, ...t.schema.indexes.map((i) => i.name)].join(',')]),
    );
    expect(indexes).toEqual({
      comptes: 'id,identifiant,role,actif',
      parametres: 'cle',
      journal: 'id,horodatage,action,cible',
      meta: 'cle',
      formation: 'id,apprenant_id,module_id,etat',
      commandes_couture: 'id,cree_le,est_exemple,est_formation,numero_commande,date_commande,date_livraison,nom_cliente',
      clientes_mesures: 'id,cree_le,est_exemple,est_formation,code_cliente,nom_cliente,categorie_cliente,telephone',
      catalogue_modeles: 'id,cree_le,est_exemple,est_formation,code_modele,designation,categorie,cout_revient',
      stock_mercerie: 'id,cree_le,est_exemple,est_formation,code_article,designation,categorie,stock_actuel',
      caisse_couture: 'id,cree_le,est_exemple,est_formation,numero_piece,date_operation,type_operation,libelle_operation',
    });
    // Inbound keys everywhere, never auto-increment.
    expect(b.tables.every((t) => !t.schema.primKey.auto && t.schema.primKey.keyPath)).toBe(true);
  });
});

describe('enregistrerFiche', () => {
  it('crée avec les métadonnées, puis monte la version de 1 quoi que dise l’appelant', async () => {
    const b = ctx.base;
    const horloge = vi.spyOn(Date, 'now').mockReturnValue(Date.UTC(2026, 0, 1));
    try {
      const v1 = await b.enregistrerFiche(T, { nom_cliente: 'Awa', quantite: 2, version_enregistrement: 40, cree_le: 'faux' }, 'awa');
      expect(v1.id).toMatch(/^[0-9a-f-]{36}$/);
      expect(v1).toMatchObject({
        version_enregistrement: 1, cree_le: '2026-01-01T00:00:00.000Z', modifie_le: '2026-01-01T00:00:00.000Z',
        est_exemple: false, est_formation: false,
      });

      horloge.mockReturnValue(Date.UTC(2026, 0, 2));
      // Partial update: only the status comes from the form.
      const v2 = await b.enregistrerFiche(T, { id: v1.id, statut: 'En couture', version_enregistrement: 1, cree_le: '1999' }, 'awa');
      const v3 = await b.enregistrerFiche(T, { id: v1.id, version_enregistrement: 0 }, 'awa');
      expect([v2.version_enregistrement, v3.version_enregistrement]).toEqual([2, 3]);
      expect(v3).toMatchObject({
        nom_cliente: 'Awa', quantite: 2, statut: 'En couture',
        cree_le: '2026-01-01T00:00:00.000Z', modifie_le: '2026-01-02T00:00:00.000Z',
      });
      expect(await b.table(T).get(v1.id)).toEqual(v3);
      const journal = await b.journal.orderBy('horodatage').toArray();
      expect(journal.map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([
        ['awa', 'CREATION', `${T}:${v1.id}`, 'version=1'],
        ['awa', 'MODIFICATION', `${T}:${v1.id}`, 'version=2'],
        ['awa', 'MODIFICATION', `${T}:${v1.id}`, 'version=3'],
      ]);
    } finally {
      horloge.mockRestore();
    }
  });

  it('ignore un op_uuid rejoué : rien n’est écrit ni journalisé', async () => {
    const b = ctx.base;
    const premier = await b.enregistrerFiche(T, { id: 'f1', op_uuid: 'op-a', nom_cliente: 'Awa' }, 'awa');
    const rejoue = await b.enregistrerFiche(T, { id: 'f1', op_uuid: 'op-a', nom_cliente: 'Autre' }, 'collab_wifi');
    expect(rejoue).toEqual(premier);
    expect((await b.table(T).get('f1')).nom_cliente).toBe('Awa');
    expect(await b.journal.count()).toBe(1);
    const suivant = await b.enregistrerFiche(T, { id: 'f1', op_uuid: 'op-b', nom_cliente: 'Autre' }, 'awa');
    expect(suivant.version_enregistrement).toBe(2);
  });

  it('reprend après une version stockée illisible (restauration) au lieu de concaténer', async () => {
    const b = ctx.base;
    await b.table(T).put({ id: 'r1', version_enregistrement: '3', cree_le: '2025-05-05T00:00:00.000Z' });
    expect((await b.enregistrerFiche(T, { id: 'r1' }, 'awa')).version_enregistrement).toBe(4);
    await b.table(T).put({ id: 'r2', version_enregistrement: 'abc' });
    expect((await b.enregistrerFiche(T, { id: 'r2' }, 'awa')).version_enregistrement).toBe(1);
  });

  it('une nouvelle écriture retire la pierre tombale, une écriture de formation non', async () => {
    const b = ctx.base;
    await b.supprimerFiches(T, ['a', 'b'], 'awa');
    const f = await b.enregistrerFiche(T, { id: 'b', nom_cliente: 'revenue' }, 'collab_wifi');
    expect(f.version_enregistrement).toBe(1);
    expect((await b.lireTombstones()).map((t) => t.id)).toEqual(['a']);

    const avant = await b.journal.count();
    const e = await b.enregistrerFiche(T, { id: 'a' }, 'awa', true);
    expect(e.est_formation).toBe(true);
    expect((await b.lireTombstones()).map((t) => t.id)).toEqual(['a']);
    expect(await b.journal.count()).toBe(avant);
  });

  it('est atomique : un échec de stockage ne laisse ni fiche, ni journal, ni pierre tombale modifiée', async () => {
    const b = ctx.base;
    await b.supprimerFiches(T, ['x'], 'awa');
    const avant = { journal: await b.journal.toArray(), tombes: await b.lireTombstones() };
    // A function cannot be stored: the put fails inside the transaction.
    await expect(b.enregistrerFiche(T, { id: 'x', rappel: () => 1 }, 'awa')).rejects.toThrow();
    const add = vi.spyOn(b.journal, 'add').mockRejectedValueOnce(new Error('disque plein'));
    await expect(b.enregistrerFiche(T, { id: 'x' }, 'awa')).rejects.toThrow('disque plein');
    add.mockRestore();
    expect(await b.table(T).get('x')).toBeUndefined();
    expect({ journal: await b.journal.toArray(), tombes: await b.lireTombstones() }).toEqual(avant);
  });

  it('refuse une table qui n’est pas celle d’un module et une fiche qui n’est pas un objet', async () => {
    await expect(ctx.base.enregistrerFiche('comptes', { id: 'x' }, 'awa')).rejects.toThrow('Table de module inconnue');
    await expect(ctx.base.supprimerFiches('journal', ['x'], 'awa')).rejects.toThrow('Table de module inconnue');
    for (const mauvaise of [null, ['a'], 'texte']) {
      await expect(ctx.base.enregistrerFiche(T, mauvaise as never, 'awa')).rejects.toThrow('Fiche invalide.');
    }
    expect(await ctx.base.journal.count()).toBe(0);
  });
});

describe('supprimerFiches et pierres tombales', () => {
  it('supprime, marque chaque id donné même inexistant, et journalise le nombre donné', async () => {
    const b = ctx.base;
    await b.enregistrerFiche(T, { id: 'a' }, 'awa');
    expect(await b.supprimerFiches(T, [], 'awa')).toBe(0);
    expect(await b.journal.count()).toBe(1);

    expect(await b.supprimerFiches(T, ['a', 'fantome'], 'bintou')).toBe(2);
    expect(await b.table(T).count()).toBe(0);
    expect(await b.lireTombstones()).toEqual([
      { table: T, id: 'a', deleted_at: expect.any(String), deleted_by: 'bintou' },
      { table: T, id: 'fantome', deleted_at: expect.any(String), deleted_by: 'bintou' },
    ]);
    const dernier = (await b.lireJournalRecent(1))[0];
    expect([dernier.action, dernier.cible, dernier.details]).toEqual(['SUPPRESSION_GROUPEE', T, 'nb=2']);
  });

  it('garde au plus 2 000 pierres tombales ; re-supprimer garde la place', async () => {
    const b = ctx.base;
    const ids = Array.from({ length: 2001 }, (_, i) => `id-${i}`);
    await b.supprimerFiches(T, ids, 'awa');
    let liste = await b.lireTombstones();
    expect(liste).toHaveLength(2000);
    expect([liste[0].id, liste[1999].id]).toEqual(['id-1', 'id-2000']);

    await b.supprimerFiches(T, ['id-1'], 'bintou');
    liste = await b.lireTombstones();
    expect(liste).toHaveLength(2000);
    expect([liste[0].id, liste[0].deleted_by]).toEqual(['id-1', 'bintou']);
  });

  it('fusionne les reçues à leur place et écarte celles sans table ni id', async () => {
    const b = ctx.base;
    await b.meta.put({ cle: 'tombstones_sync', valeur: 'corrompu' });
    expect(await b.lireTombstones()).toEqual([]);
    const t = (id: string, par: string) => ({ table: T, id, deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: par });
    await b.fusionnerTombstones([t('a', 'x'), t('b', 'x')]);
    const fusion = await b.fusionnerTombstones([t('c', 'y'), null, { table: T }, 'a', t('a', 'y')]);
    expect(fusion.map((x) => `${x.id}:${x.deleted_by}`)).toEqual(['a:y', 'b:x', 'c:y']);
    expect(await b.lireTombstones()).toEqual(fusion);
  });

  it('appliquerTombstones ne supprime que dans les tables des modules et journalise seulement si besoin', async () => {
    const b = ctx.base;
    await b.enregistrerFiche(T, { id: 'a' }, 'awa');
    await b.enregistrerFiche('stock_mercerie', { id: 'a' }, 'awa');
    const avant = await b.journal.count();
    const recue = (table: string, id?: string) => ({ table, id, deleted_at: 'd', deleted_by: 'x' });

    expect(await b.appliquerTombstones([recue('comptes', 'a'), recue(T), recue(T, 'absent')], 'awa')).toBe(0);
    expect(await b.journal.count()).toBe(avant);
    expect((await b.lireTombstones()).map((t) => `${t.table}|${t.id}`)).toEqual(['comptes|a', `${T}|absent`]);

    expect(await b.appliquerTombstones([recue(T, 'a')], 'awa')).toBe(1);
    expect(await b.table(T).get('a')).toBeUndefined();
    expect(await b.table('stock_mercerie').get('a')).toBeDefined();
    const e = (await b.lireJournalRecent(1))[0];
    expect([e.action, e.cible, e.details]).toEqual(['SYNC_TOMBSTONES', 'sync_locale', 'nb=1']);
  });
});

describe('lireFiches', () => {
  it('sépare les fiches de formation des vraies quand on le demande', async () => {
    const b = ctx.base;
    await b.enregistrerFiche(T, { id: 'vraie' }, 'awa');
    await b.enregistrerFiche(T, { id: 'exercice' }, 'awa', true);
    await b.table(T).put({ id: 'ancienne' }); // no flag at all counts as real
    const ids = async (o?: { formation?: boolean }) => (await b.lireFiches(T, o)).map((f) => f.id).sort();
    expect(await ids()).toEqual(['ancienne', 'exercice', 'vraie']);
    expect(await ids({ formation: false })).toEqual(['ancienne', 'vraie']);
    expect(await ids({ formation: true })).toEqual(['exercice']);
  });
});
