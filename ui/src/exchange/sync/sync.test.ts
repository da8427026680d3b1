import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { accesEchanges } from '../acces-base';
import { Cadence } from '../cadence';
import type { Conflit } from '../conflits/conflit';
import { resoudreConflit } from '../conflits/resolution';
import { emettreJsonIndente } from '../json-indente';
import { fiche, instantane, toutesLesTables } from '../test-donnees';
import { exporterPaquetSync, importerPaquetSync, MESSAGE_PAQUET_INVALIDE } from './operations-sync';
import { fusionnerPaquet } from './paquet';

const ctx = baseDeTest();
const MS = 1_780_000_000_456;

async function exporter() {
  const enregistrer = vi.fn(async () => ({ ok: true, message: 'Fichier enregistré dans : /docs/p.json' }));
  const r = await exporterPaquetSync({
    acces: accesEchanges(ctx.base), utilisateur: 'nadege', enregistrerFichier: enregistrer, maintenant: () => MS, appareil: 'vst-test',
  });
  const [nom, type, base64, ouvrir] = enregistrer.mock.calls[0] as unknown as [string, string, string, boolean];
  expect([nom, type, ouvrir]).toEqual(['sync-vst-1780000000456.json', 'application/json', false]);
  return { r, texte: Buffer.from(base64, 'base64').toString('utf8') };
}

const importer = (texte: string) => importerPaquetSync(texte, { acces: accesEchanges(ctx.base), utilisateur: 'awa' });
const paquet = (tables: Record<string, unknown>, tombstones: unknown[] = []) => JSON.stringify({ version_format: 1, tables, tombstones });

const sansNom = (f: Record<string, unknown>) => Object.fromEntries(Object.entries(f).filter(([k]) => k !== 'nom'));

describe('fusionnerPaquet', () => {
  const L = fiche('a', { nom: 'Awa', mesures: { tour: 88, bras: [1, 2] } }, 3);
  const cas: [string, unknown, 'ajoutes' | 'remplaces' | 'conflits' | 'ignore'][] = [
    ['absent locally', fiche('b'), 'ajoutes'],
    ['newer', { ...L, version_enregistrement: 4, nom: 'Awa D.' }, 'remplaces'],
    ['newer and otherwise identical', { ...L, version_enregistrement: 4 }, 'remplaces'],
    ['equal version, a field differs', { ...L, nom: 'Awa D.' }, 'conflits'],
    ['equal version, differs only in modifie_le and op_uuid', { ...L, modifie_le: 'z', op_uuid: 'autre' }, 'ignore'],
    ['equal version, a field on the received side only', { ...L, telephone: '06' }, 'conflits'],
    ['equal version, a field on the local side only', sansNom(L), 'conflits'],
    ['equal version, nested values in another order', { ...L, mesures: { bras: [1, 2], tour: 88 } }, 'ignore'],
    ['equal version, nested array in another order', { ...L, mesures: { tour: 88, bras: [2, 1] } }, 'conflits'],
    ['equal version, a field differing only by type', { ...L, nom: ['Awa'] }, 'conflits'],
    ['lower version', { ...L, version_enregistrement: 2, nom: 'Ancien' }, 'ignore'],
    ['not a record', 42, 'ignore'],
    ['no text id', { ...L, id: 7 }, 'ignore'],
    ['empty id', { ...L, id: '' }, 'ignore'],
  ];
  it.each(cas)('%s', (_, recue, attendu) => {
    const r = fusionnerPaquet([L], [recue], 'commandes_couture');
    const ou = { ajoutes: r.ajoutes, remplaces: r.remplaces, conflits: r.conflits.map((c) => c.distant) };
    for (const cle of ['ajoutes', 'remplaces', 'conflits'] as const) expect(ou[cle]).toEqual(cle === attendu ? [recue] : []);
    if (attendu === 'conflits') {
      expect(r.conflits[0]).toEqual({ table: 'commandes_couture', id: 'a', local: L, distant: recue, source: 'paquet' });
    }
  });

  it('merges an id listed twice against the same local record both times', () => {
    const r = fusionnerPaquet([L], [{ ...L, nom: 'x' }, { ...L, version_enregistrement: 5 }, { ...L, nom: 'y' }, fiche('n'), fiche('n')], 't');
    expect(r.conflits.map((c) => c.distant.nom)).toEqual(['x', 'y']);
    expect(r.remplaces).toHaveLength(1);
    expect(r.ajoutes).toHaveLength(2);
  });
});

describe('package export', () => {
  it('is the package indented with two spaces, without training records, with the tombstones', async () => {
    const b = ctx.base;
    await b.genererExemples('nadege');
    await b.table('commandes_couture').bulkPut([fiche('reelle', { note: 'ligne 1\nligne 2' }), fiche('jeu', { est_formation: true })]);
    await b.supprimerFiches('caisse_couture', ['ex-module5-1'], 'nadege');
    const { r, texte } = await exporter();
    expect(r).toEqual({
      ok: true, message: 'Paquet de synchronisation exporté (incluant 1 suppression(s)). Fichier enregistré dans : /docs/p.json',
    });
    const lu = JSON.parse(texte);
    expect(texte).toBe(JSON.stringify(lu, null, 2));
    expect(Object.keys(lu)).toEqual(['version_format', 'appareil_emetteur', 'genere_le', 'tables', 'tombstones']);
    expect(lu).toMatchObject({ version_format: 1, appareil_emetteur: 'vst-test', genere_le: '2026-05-28T20:26:40.456Z' });
    expect(Object.keys(lu.tables)).toEqual(['commandes_couture', 'clientes_mesures', 'catalogue_modeles', 'stock_mercerie', 'caisse_couture']);
    const ids = lu.tables.commandes_couture.map((f: { id: string }) => f.id);
    expect(ids).toContain('reelle');
    expect(ids).toContain('ex-module1-1'); // samples travel
    expect(ids).not.toContain('jeu'); // training never does
    expect(lu.tables.caisse_couture).toHaveLength(2);
    expect(lu.tombstones).toEqual(await b.lireTombstones());
  });

  it('writes indented JSON exactly as JSON.stringify does', async () => {
    const valeur = { a: [1, undefined, { b: [], c: {}, d: undefined, e: 'x\ny' }], f: {}, g: [[[1]]], h: null };
    for (const niveaux of [0, 1, 2, 3, 5]) {
      const morceaux: string[] = [];
      await emettreJsonIndente(valeur, niveaux, (m) => morceaux.push(m), new Cadence(0));
      expect(morceaux.join('')).toBe(JSON.stringify(valeur, null, 2));
    }
  });

  it('reports a failing save with its own message', async () => {
    const r = await exporterPaquetSync({
      acces: accesEchanges(ctx.base), utilisateur: 'nadege', enregistrerFichier: async () => ({ ok: false, message: 'Échec du téléchargement : refusé' }),
    });
    expect(r).toEqual({ ok: false, message: 'Échec du téléchargement : refusé' });
  });
});

describe('package import', () => {
  it('importing the package this device just wrote changes nothing', async () => {
    const b = ctx.base;
    await b.genererExemples('nadege');
    await b.enregistrerFiche('commandes_couture', { nom_cliente: 'Awa', mesures: { tour: 90 } }, 'nadege');
    await b.enregistrerFiche('commandes_couture', { nom_cliente: 'Jeu' }, 'nadege', true);
    await b.supprimerFiches('stock_mercerie', ['ex-module4-2', 'inexistante'], 'nadege');
    const { texte } = await exporter();
    const avant = await instantane(b);
    expect(await importer(texte)).toEqual({
      ok: true, message: 'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
      ajoutes: 0, remplaces: 0, supprimes: 0, conflits: [],
    });
    // Only the import's own journal entry is new.
    expect(await instantane(b)).toEqual({ ...avant, journal: avant.journal + 1 });
    expect((await b.lireJournalRecent(1))[0]).toMatchObject({
      action: 'IMPORT_PAQUET_SYNC', cible: 'paquet:2026-05-28T20:26:40.456Z', details: 'ajoutes=0,remplaces=0,supprimes=0,conflits=0',
    });
  });

  it('adds, updates, deletes whatever the local version, and collects conflicts in module order', async () => {
    const b = ctx.base;
    await b.table('commandes_couture').bulkPut([fiche('m', { nom: 'local' }, 2), fiche('c', { nom: 'local' }, 2), fiche('d', {}, 9)]);
    await b.table('caisse_couture').put(fiche('k', { montant: 1 }));
    // Deleted here; the package still holds it: it comes back (local tombstones are not consulted).
    await b.supprimerFiches('clientes_mesures', ['revient'], 'nadege');
    const journal = await b.journal.count();
    const r = await importer(
      paquet(
        {
          caisse_couture: [fiche('k', { montant: 2 })],
          commandes_couture: [fiche('n'), fiche('m', { nom: 'distant' }, 3), fiche('c', { nom: 'distant' }, 2), fiche('d')],
          clientes_mesures: [fiche('revient')],
        },
        [{ table: 'commandes_couture', id: 'd', deleted_at: 'x', deleted_by: 'awa' }],
      ),
    );
    expect(r.message).toBe('Synchronisation : 3 ajouté(s), 1 mis à jour, 1 supprimé(s), 2 conflit(s) à arbitrer.');
    expect(r.conflits.map((c) => `${c.table}:${c.id}`)).toEqual(['commandes_couture:c', 'caisse_couture:k']);
    const t = await toutesLesTables(b);
    // "d" was newer here, yet the received tombstone deleted it; the re-sent "d" then came back as new.
    expect(t.commandes_couture.map((f) => [(f as { id: string }).id, (f as { nom?: string }).nom])).toEqual([
      ['c', 'local'], ['d', undefined], ['m', 'distant'], ['n', undefined],
    ]);
    expect(await b.table('commandes_couture').get('m')).toEqual(fiche('m', { nom: 'distant' }, 3)); // exactly as received
    expect(t.clientes_mesures).toEqual([fiche('revient')]);
    expect((await b.lireTombstones()).map((x) => x.id)).toEqual(['revient', 'd']);
    const entrees = (await b.lireJournalRecent(5)).slice(0, (await b.journal.count()) - journal);
    expect(entrees.map((e) => `${e.action} ${e.cible} ${e.details} ${e.utilisateur}`)).toEqual([
      'IMPORT_PAQUET_SYNC paquet ajoutes=3,remplaces=1,supprimes=1,conflits=2 awa',
      'SYNC_TOMBSTONES sync_locale nb=1 awa',
    ]);
  });

  it('skips values that are not records and tables that are not modules, and never aborts for them', async () => {
    const b = ctx.base;
    const r = await importer(
      paquet({
        commandes_couture: [42, null, 'x', [], {}, { id: 5 }, { id: '' }, fiche('bonne')],
        comptes: [{ id: 'pirate', identifiant: 'pirate', role: 'proprietaire', actif: true }],
        journal: [{ id: 'faux' }],
        stock_mercerie: 'pas une liste',
        caisse_couture: [fiche('aussi')],
      }, ['pas une tombstone', { table: 'comptes', id: 'p' }, { table: 'commandes_couture' }]),
    );
    expect(r.message).toBe('Synchronisation : 2 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
    expect((await b.table('commandes_couture').toArray()).map((f) => f.id)).toEqual(['bonne']);
    expect(await b.comptes.count()).toBe(0);
    expect(await b.journal.get('faux')).toBeUndefined();
  });

  it('writes nothing of a package that is unreadable or fails half-way, deletions included, and says the file is invalid', async () => {
    const b = ctx.base;
    await b.table('commandes_couture').put(fiche('a-supprimer'));
    const avant = await instantane(b);
    const tronque = paquet({ commandes_couture: [fiche('a')] }).slice(0, -20);
    for (const mauvais of ['', 'pas du JSON', '[1,2]', '{"tables":{"commandes_couture":[{"id":"a"}]}', tronque]) {
      expect(await importer(mauvais)).toMatchObject({ ok: false, message: MESSAGE_PAQUET_INVALIDE, conflits: [] });
    }
    expect(await instantane(b)).toEqual(avant);

    // The last table fails (a full disk, say) after the deletions and the first tables.
    const acces = accesEchanges(b);
    const appliquer = acces.appliquerPaquetRecu;
    acces.appliquerPaquetRecu = (tombstones, tables, utilisateur, entree) =>
      appliquer(
        tombstones,
        tables.map((t) =>
          t.table === 'caisse_couture'
            ? { ...t, aPlacer: () => { throw new Error('QuotaExceededError'); } }
            : t,
        ),
        utilisateur,
        entree,
      );
    const r = await importerPaquetSync(
      paquet(
        { commandes_couture: [fiche('a')], caisse_couture: [fiche('b')] },
        [{ table: 'commandes_couture', id: 'a-supprimer', deleted_at: 'x', deleted_by: 'awa' }],
      ),
      { acces, utilisateur: 'awa' },
    );
    expect(r).toEqual({ ok: false, message: MESSAGE_PAQUET_INVALIDE, ajoutes: 0, remplaces: 0, supprimes: 0, conflits: [] });
    expect(await instantane(b)).toEqual(avant);
  });

  it('takes members named "__proto__" as plain data, never as a prototype', async () => {
    const texte =
      '{"version_format":1,"tables":{"__proto__":{"commandes_couture":[]},"commandes_couture":[' +
      '{"id":"p","version_enregistrement":1,"__proto__":{"est_formation":true,"role":"proprietaire"}}]},' +
      '"tombstones":[{"table":"commandes_couture","id":"x","__proto__":{"table":"comptes"}}]}';
    expect((await importer(texte)).ajoutes).toBe(1);
    const stockee = (await ctx.base.table('commandes_couture').get('p')) as Record<string, unknown>;
    expect(Object.getPrototypeOf(stockee)).toBe(Object.prototype);
    expect(stockee.est_formation).toBeUndefined();
    expect(({} as Record<string, unknown>).role).toBeUndefined();
  });
});

describe('resoudreConflit', () => {
  const paquetConflit = JSON.stringify({
    version_format: 1,
    genere_le: '2026-12-14T10:00:00.000Z',
    tables: { commandes_couture: [fiche('conflit-123456', { nom: 'distant', prix: 2 }, 4)] },
    tombstones: [],
  });
  const debut = 'Conflit réglé pour Commande couture sans référence\u00a0:';

  it.each([
    ['all mine', { type: 'champs', choix: { nom: 'local', prix: 'local' } }, { nom: 'local' }, 'CONFLIT_RESOLU_LOCAL', 'votre version est conservée.'],
    ['all theirs', { type: 'champs', choix: { nom: 'distant', prix: 'distant' } }, { nom: 'distant', prix: 2 }, 'CONFLIT_RESOLU_DISTANT', 'la version du paquet est appliquée.'],
    ['a mix', { type: 'champs', choix: { nom: 'local', prix: 'distant' } }, { nom: 'local', prix: 2 }, 'CONFLIT_RESOLU_FUSION', 'les deux versions sont fusionnées.'],
    ['mine dropped', { type: 'abandon' }, { nom: 'distant', prix: 2 }, 'CONFLIT_RESOLU_ABANDON', 'votre modification est abandonnée.'],
  ] as const)('%s: the result is stored once above both versions, journalled; re-importing leaves it alone', async (_cas, arbitrage, champs, action, fin) => {
    const b = ctx.base;
    await b.table('commandes_couture').put(fiche('conflit-123456', { nom: 'local' }, 4));
    const [conflit] = (await importer(paquetConflit)).conflits;
    expect(conflit).toMatchObject({ source: 'paquet', paquet_genere_le: '2026-12-14T10:00:00.000Z' });
    const journal = await b.journal.count();
    const r = await resoudreConflit(conflit, arbitrage, { acces: accesEchanges(b), utilisateur: 'nadege', maintenant: () => MS });
    expect(r).toEqual({ ok: true, message: `${debut} ${fin}` });
    const stockee = await b.table('commandes_couture').get('conflit-123456');
    expect(stockee).toMatchObject({ ...champs, version_enregistrement: 5, modifie_le: '2026-05-28T20:26:40.456Z' });
    if (!('prix' in champs)) expect('prix' in stockee).toBe(false);
    expect(stockee.op_uuid).toMatch(/^[0-9a-f-]{36}$/);
    expect(await b.journal.count()).toBe(journal + 1);
    const e = (await b.lireJournalRecent(1))[0];
    expect(`${e.action} ${e.cible} ${e.details} ${e.utilisateur}`).toBe(`${action} commandes_couture:conflit-123456 version=5 nadege`);

    const avant = await instantane(b);
    expect((await importer(paquetConflit)).message).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
    expect(await instantane(b)).toEqual({ ...avant, journal: avant.journal + 1 });
  });

  it('counts a missing version as 1, keeps the conflict on failure, and hands Wi-Fi conflicts to their hook', async () => {
    const b = ctx.base;
    const sansVersion = { ...fiche('z'), version_enregistrement: undefined } as unknown as Conflit['local'];
    const conflit: Conflit = { table: 'caisse_couture', id: 'z', local: { ...sansVersion, libelle_operation: 'A' }, distant: { ...sansVersion, libelle_operation: 'B' }, source: 'paquet' };
    const tout = (cote: 'local' | 'distant') => ({ type: 'champs', choix: { libelle_operation: cote } }) as const;
    await resoudreConflit(conflit, tout('local'), { acces: accesEchanges(b), utilisateur: 'nadege' });
    expect((await b.table('caisse_couture').get('z')).version_enregistrement).toBe(2);

    const acces = accesEchanges(b);
    acces.placerFicheArbitree = async () => {
      throw new Error('Stockage plein');
    };
    const journal = await b.journal.count();
    expect(await resoudreConflit(conflit, tout('distant'), { acces, utilisateur: 'nadege' })).toEqual({
      ok: false, message: 'Le résultat n’a pas pu être enregistré\u00a0: Stockage plein',
    });
    expect(await resoudreConflit(conflit, { type: 'champs', choix: {} }, { acces, utilisateur: 'nadege' })).toEqual({
      ok: false, message: 'Choisissez une valeur pour chaque champ en conflit.',
    });
    expect(await b.journal.count()).toBe(journal);

    // On a phone: the merged record is sent, taking the principal's whole sends nothing; a refusal keeps its words.
    const resoudreWifi = vi.fn(async () => ({ ok: true, message: '' }));
    const wifi: Conflit = { ...conflit, source: 'wifi' };
    expect(await resoudreConflit(wifi, tout('local'), { acces, utilisateur: 'awa', resoudreWifi })).toEqual({
      ok: true, message: 'Conflit réglé pour Opération caisse A\u00a0: votre version est conservée.',
    });
    expect(await resoudreConflit(wifi, tout('distant'), { acces, utilisateur: 'awa', resoudreWifi })).toMatchObject({ ok: true });
    expect(await resoudreConflit(wifi, { type: 'abandon' }, { acces, utilisateur: 'awa', resoudreWifi })).toMatchObject({ ok: true });
    expect(resoudreWifi.mock.calls.map((c) => (c as unknown[])[1])).toEqual([wifi.local, null, null]);
    resoudreWifi.mockResolvedValueOnce({ ok: true, message: 'Action refusée pour votre rôle.' });
    expect(await resoudreConflit(wifi, tout('local'), { acces, utilisateur: 'awa', resoudreWifi })).toEqual({ ok: true, message: 'Action refusée pour votre rôle.' });
  });
});
