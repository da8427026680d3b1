import { afterEach, describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import { STRUCTURE_DEFAUT } from '../../core/structure';
import type { Fiche } from '../../core/types-base';
import {
  arreterPartage, demarrerPartage, envoyerSnapshot, lireEtatPartage, revoquerAppareil, statutParDefaut, tirerMutations,
  type StatutServeur,
} from './hote-lan';
import { CacheSnapshot, construireSnapshot, type SourcesSnapshot } from './snapshot';
import { ApplicateurMutations, filtrerMutation } from './mutations-tirees';
import { CyclePartage } from './cycle-partage';

const T = 'commandes_couture';
const fiche = (id: string, champs: Record<string, unknown> = {}) =>
  ({ id, op_uuid: `op-${id}`, version_enregistrement: 1, cree_le: 'c', modifie_le: 'm', est_exemple: false, est_formation: false, ...champs }) as Fiche;

function poserHote(invoke: (commande: string, args: Record<string, unknown>) => unknown) {
  const appels: [string, Record<string, unknown>][] = [];
  (globalThis as Record<string, unknown>).__KORVEL_HOST__ = {
    invoke: async (c: string, a: Record<string, unknown>) => {
      appels.push([c, a]);
      return invoke(c, a);
    },
  };
  return appels;
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>).__KORVEL_HOST__;
});

describe('host command wrappers', () => {
  it('without the host bridge, answer what "no sharing" means', async () => {
    expect(await demarrerPartage('{}')).toEqual({ ...statutParDefaut(), url_base: location.origin });
    expect(await arreterPartage()).toEqual({ ok: true });
    expect(await lireEtatPartage()).toEqual({ actif: false, ip: '127.0.0.1', port: 47820, url_base: '', sessions: [], revision: 0 });
    expect(await envoyerSnapshot('{}')).toEqual({ ok: false, revision: 0 });
    expect(await tirerMutations()).toMatchObject({ mutations: [], sessions: [], revision: 0 });
    expect(await revoquerAppareil('t')).toEqual({ ok: true });
  });

  it('parse the JSON text the host answers and pass the snapshot as one text', async () => {
    const session = { token: 'tk', identifiant: 'awa', nom_complet: 'Awa', role: 'operateur', device_label: 'iPhone / iPad', derniere_activite_ms: 1 };
    const appels = poserHote((c) => {
      if (c === 'demarrer_serveur_wifi') return JSON.stringify({ actif: true, ip: '192.168.1.20', port: 47821, url_base: 'http://192.168.1.20:47821', sessions: [], revision: 1 });
      if (c === 'maj_snapshot_wifi') return '{"ok":true,"revision":2}';
      if (c === 'tirer_mutations_wifi') return JSON.stringify({ mutations: [{ type: 'delete' }], comptes_maj: null, invitations_maj: [], sessions: [session, { x: 1 }], revision: 5 });
      return null;
    });
    expect(await demarrerPartage({ a: 1 })).toMatchObject({ actif: true, port: 47821, url_base: 'http://192.168.1.20:47821' });
    expect(await envoyerSnapshot('{"b":2}')).toEqual({ ok: true, revision: 2 });
    expect(await tirerMutations()).toEqual({ mutations: [{ type: 'delete' }], comptes_maj: null, invitations_maj: [], sessions: [session], revision: 5 });
    expect(appels.slice(0, 2)).toEqual([
      ['demarrer_serveur_wifi', { port: 47820, snapshotJson: '{"a":1}' }],
      ['maj_snapshot_wifi', { snapshotJson: '{"b":2}' }],
    ]);
  });

  it('hand the snapshot over as a request body when the bridge takes one', async () => {
    const envoyer = vi.fn(async () => '{"ok":true,"revision":7}');
    const appels = poserHote(() => null);
    Object.assign((globalThis as Record<string, unknown>).__KORVEL_HOST__ as object, { corps: true, envoyer });
    expect(await envoyerSnapshot({ tables: { a: '« é »' } })).toEqual({ ok: true, revision: 7 });
    expect(envoyer).toHaveBeenCalledWith('maj_snapshot_wifi', {}, '{"tables":{"a":"« é »"}}', 'snapshotJson');
    expect(appels).toEqual([]);
  });

  it("bring the host's message to the caller, except the status read", async () => {
    poserHote(() => {
      throw new Error('Port 47820 à 47829 indisponibles.');
    });
    await expect(demarrerPartage('{}')).rejects.toThrow('Port 47820 à 47829 indisponibles.');
    await expect(tirerMutations()).rejects.toThrow('indisponibles');
    expect(await lireEtatPartage()).toEqual(statutParDefaut());
  });
});

describe('snapshot', () => {
  const sources = (n = 3): SourcesSnapshot => ({
    application: { nom: 'KORVEL Vestora', version: '1.0.1', identifiantPaquet: 'com.korvel.vestora' },
    structure: { ...STRUCTURE_DEFAUT, nomOrganisme: 'Atelier' },
    comptes: [{ id: 'p', sel_hex: 'aa', pin_hash_hex: 'bb' }],
    invitations: [
      { code: '123456', expire_le: '2026-12-13T10:15:00.000Z' },
      { code: '654321', expire_le: 'x', expire_le_ms: 42 },
    ],
    tables: { [T]: [...Array.from({ length: n }, (_, i) => fiche(`c${i}`)), fiche('f', { est_formation: true })], autre: [fiche('z')] },
    tombstones: [{ table: T, id: 'old', deleted_at: 'd', deleted_by: 'awa' }],
  });

  it('carries the identity, settings, accounts with hashes, invitations with their expiry, real records only', () => {
    const s = construireSnapshot(sources());
    expect(Object.keys(s)).toEqual(['app_nom', 'app_version', 'identifiant_paquet', 'structure', 'comptes', 'invitations', 'tables', 'tombstones']);
    expect(s).toMatchObject({ app_nom: 'KORVEL Vestora', app_version: '1.0.1', identifiant_paquet: 'com.korvel.vestora' });
    expect(s.comptes).toEqual([{ id: 'p', sel_hex: 'aa', pin_hash_hex: 'bb' }]);
    expect(s.invitations).toEqual([
      { code: '123456', expire_le: '2026-12-13T10:15:00.000Z', expire_le_ms: Date.parse('2026-12-13T10:15:00.000Z') },
      { code: '654321', expire_le: 'x', expire_le_ms: 42 },
    ]);
    expect(Object.keys(s.tables)).toEqual(['commandes_couture', 'clientes_mesures', 'catalogue_modeles', 'stock_mercerie', 'caisse_couture']);
    expect(s.tables[T].map((f) => f.id)).toEqual(['c0', 'c1', 'c2']);
    expect(s.tables.clientes_mesures).toEqual([]);
  });

  it('is serialised again only for the parts whose source changed, and gives the same text when nothing did', async () => {
    const cache = new CacheSnapshot(async () => {});
    const s = sources(3);
    const premier = await cache.texte(s);
    expect(JSON.parse(premier)).toEqual(JSON.parse(JSON.stringify(construireSnapshot(s))));
    expect(await cache.texte({ ...s })).toBe(premier);

    // A kept record is not serialised again: edited behind the cache's back, its old text stays.
    const [c0, c1, c2] = s.tables[T];
    (c1 as Record<string, unknown>).client = 'modifiée en place';
    const tables = { ...s.tables, [T]: [fiche('n', { client: 'Nouvelle' }), c0, c1, c2] };
    const second = JSON.parse(await cache.texte({ ...s, tables }));
    expect(second.tables[T].map((f: Fiche) => f.id)).toEqual(['n', 'c0', 'c1', 'c2']);
    expect(second.tables[T][0].client).toBe('Nouvelle');
    expect(second.tables[T][2].client).toBeUndefined();

    // Settings read again with the same content leave the whole text as it was.
    const troisieme = await cache.texte({ ...s, tables });
    expect(await cache.texte({ ...s, tables, structure: { ...s.structure } })).toBe(troisieme);
    expect(JSON.parse(await cache.texte({ ...s, tables, comptes: [] })).comptes).toEqual([]);
  });

  it('hands the page back while serialising a large table', async () => {
    const cederLaMain = vi.fn(async () => {});
    const cache = new CacheSnapshot(cederLaMain);
    let t = 0;
    const horloge = vi.spyOn(performance, 'now').mockImplementation(() => (t += 10));
    try {
      const texte = await cache.texte(sources(3000));
      expect(JSON.parse(texte).tables[T]).toHaveLength(3000);
    } finally {
      horloge.mockRestore();
    }
    expect(cederLaMain.mock.calls.length).toBeGreaterThan(10);
  });
});

describe('pulled mutations', () => {
  it.each([
    ['a table that is not a module', { type: 'upsert', table: 'comptes', record: { id: 'p', role: 'proprietaire' } }, null],
    ['training results', { type: 'delete', table: 'formation', id: 'x' }, null],
    ['an upsert without record id', { type: 'upsert', table: T, record: { client: 'x' } }, null],
    ['a delete without id', { type: 'delete', table: T }, null],
    ['an unknown type', { type: 'vider', table: T, id: 'a' }, null],
    ['not an object', 'upsert', null],
    [
      'an upsert: stamped fields dropped, op_uuid of the operation, default user',
      { op_uuid: 'op-9', type: 'upsert', table: T, record: { id: 'a', client: 'Awa', est_formation: true, version_enregistrement: 99, cree_le: 'x', modifie_le: 'y', op_uuid: 'autre', est_exemple: true } },
      { op_uuid: 'op-9', type: 'upsert', table: T, record: { id: 'a', client: 'Awa', op_uuid: 'op-9', est_exemple: true }, utilisateur: 'collab_wifi' },
    ],
    ['a delete', { op_uuid: 'op-3', type: 'delete', table: T, id: 'a', utilisateur: 'awa' }, { op_uuid: 'op-3', type: 'delete', table: T, id: 'a', utilisateur: 'awa' }],
  ])('%s', (_, brute, attendu) => {
    expect(filtrerMutation(brute)).toEqual(attendu);
  });

  const ctx = baseDeTest();

  it('a cycle that fails half-way resumes without applying twice or skipping', async () => {
    const { base } = ctx;
    await base.enregistrerFiche(T, { id: 'a', client: 'Awa' }, 'proprietaire');
    let panne = true;
    const applicateur = new ApplicateurMutations({
      enregistrer: (t, r, u) => base.enregistrerFiche(t, r, u),
      supprimer: async (t, ids, u) => {
        if (panne) throw new Error('disque plein');
        return base.supprimerFiches(t, ids, u);
      },
    });
    const pulled = [
      { op_uuid: 'o1', type: 'upsert', table: T, record: { id: 'b', client: 'Bintou', est_formation: true }, utilisateur: 'awa' },
      { op_uuid: 'o2', type: 'delete', table: T, id: 'a', utilisateur: 'awa' },
      { op_uuid: 'o3', type: 'upsert', table: T, record: { id: 'b', client: 'Bintou Keita', version_enregistrement: 50 }, utilisateur: 'awa' },
    ];
    applicateur.recevoir(pulled);
    await expect(applicateur.appliquer()).rejects.toThrow('disque plein');
    expect(applicateur.enAttente).toBe(2);

    panne = false;
    // The host may hand the same operations again (a retry after a lost answer).
    applicateur.recevoir([pulled[0], pulled[2], { op_uuid: 'o4', type: 'upsert', table: T, record: { id: 'c' }, utilisateur: 'awa' }]);
    expect(await applicateur.appliquer()).toBe(3);
    applicateur.recevoir(pulled);
    expect(await applicateur.appliquer()).toBe(0);

    expect(await base.table(T).get('a')).toBeUndefined();
    expect(await base.table(T).get('b')).toMatchObject({ client: 'Bintou Keita', version_enregistrement: 2, est_formation: false, op_uuid: 'o3' });
    const journal = (await base.lireJournalRecent()).reverse().map((e) => `${e.utilisateur} ${e.action} ${e.cible}`);
    expect(journal).toEqual([
      `proprietaire CREATION ${T}:a`,
      `awa CREATION ${T}:b`,
      `awa SUPPRESSION_GROUPEE ${T}`,
      `awa MODIFICATION ${T}:b`,
      `awa CREATION ${T}:c`,
    ]);
  });

  it('a crash between the commit and the acknowledgement writes and journals nothing twice', async () => {
    const { base } = ctx;
    await base.enregistrerFiche(T, { id: 'a', client: 'Awa' }, 'proprietaire');
    const magasin = {
      enregistrer: (t: string, r: Fiche, u: string, _: boolean, op: string) => base.enregistrerFiche(t, r, u, false, op),
      supprimer: (t: string, ids: string[], u: string, _: boolean, op: string) => base.supprimerFiches(t, ids, u, op),
    };
    const tirees = [
      { op_uuid: 'p1', type: 'upsert', table: T, record: { id: 'b', client: 'Bintou' }, utilisateur: 'awa' },
      { op_uuid: 'p2', type: 'upsert', table: T, record: { id: 'b', client: 'Bintou Keita' }, utilisateur: 'awa' },
      { op_uuid: 'p3', type: 'delete', table: T, id: 'a', utilisateur: 'awa' },
      { op_uuid: 'p4', type: 'upsert', table: T, record: { id: 'a', client: 'Awa Diop' }, utilisateur: 'fatou' },
    ];
    const avant = new ApplicateurMutations(magasin as never);
    avant.recevoir(tirees);
    expect(await avant.appliquer()).toBe(4);
    expect(avant.aAcquitterListe).toEqual(['p1', 'p2', 'p3', 'p4']);
    const journal = async () => (await base.lireJournalRecent()).map((e) => `${e.action} ${e.cible}`);
    const ecrit = await journal();

    // The page died before telling the host: a new page life is handed all of it again.
    const apres = new ApplicateurMutations(magasin as never);
    apres.recevoir(tirees);
    await apres.appliquer();
    expect(await journal()).toEqual(ecrit);
    expect(await base.table(T).get('b')).toMatchObject({ client: 'Bintou Keita', version_enregistrement: 2 });
    expect(await base.table(T).get('a')).toMatchObject({ client: 'Awa Diop' });
    // Still acknowledged, or the host would keep them for ever.
    expect(apres.aAcquitterListe).toEqual(['p1', 'p2', 'p3', 'p4']);
  });
});

describe('pull cycle', () => {
  function cycle(surcharges: Partial<ConstructorParameters<typeof CyclePartage>[0]> = {}) {
    let statut: StatutServeur = { ...statutParDefaut(), actif: true };
    const envoyes: string[] = [];
    const comptes: unknown[][] = [];
    const acquittes: string[][] = [];
    const c = new CyclePartage({
      tirer: async () => ({ mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision: 3 }),
      acquitter: async (ops) => void acquittes.push(ops),
      applicateur: new ApplicateurMutations({ enregistrer: async () => {}, supprimer: async () => {} }),
      enregistrerComptes: async (l) => void comptes.push(l),
      enregistrerInvitations: async () => {},
      recompter: () => {},
      texteSnapshot: async () => '{"tables":{}}',
      envoyerSnapshot: async (t) => {
        envoyes.push(t);
        return { ok: true };
      },
      statut: () => statut,
      majStatut: (s) => (statut = s),
      ...surcharges,
    });
    return { c, envoyes, comptes, acquittes, statut: () => statut, arreter: () => (statut = statutParDefaut()) };
  }

  it('acknowledges what is stored, even when a later write fails, and again until the host takes it', async () => {
    const mutation = (op: string, id: string) => ({ op_uuid: op, type: 'upsert', table: T, record: { id }, utilisateur: 'awa' });
    const ecrits: string[] = [];
    let panneDisque = true;
    let panneAcquit = false;
    const acquittes: string[][] = [];
    const { c } = cycle({
      // The host hands back whatever is not acknowledged yet.
      tirer: async () => ({
        mutations: [mutation('o1', 'a'), mutation('o2', 'b'), { op_uuid: 'o3', type: 'vider', table: T }].filter(
          (m) => !acquittes.flat().includes(m.op_uuid),
        ),
        comptes_maj: null,
        invitations_maj: null,
      }),
      applicateur: new ApplicateurMutations({
        enregistrer: async (_, r) => {
          if (r.id === 'b' && panneDisque) {
            panneDisque = false;
            throw new Error('disque plein');
          }
          ecrits.push(String(r.id));
        },
        supprimer: async () => {},
      }),
      acquitter: async (ops) => {
        if (panneAcquit) throw new Error('hôte occupé');
        acquittes.push(ops);
      },
    });
    expect(await c.tirerEtAppliquer()).toBe(false);
    // The unusable one goes too: the store can never take it.
    expect(acquittes.map((l) => [...l].sort())).toEqual([['o1', 'o3']]);
    panneAcquit = true;
    expect(await c.tirerEtAppliquer()).toBe(false);
    panneAcquit = false;
    expect(await c.tirerEtAppliquer()).toBe(true);
    expect(ecrits).toEqual(['a', 'b']);
    expect(acquittes.slice(1)).toEqual([['o2']]);
    // Taken: nothing is acknowledged twice.
    expect(await c.tirerEtAppliquer()).toBe(true);
    expect(acquittes).toHaveLength(2);
  });

  it('sends a snapshot only when its text changed or the last push failed', async () => {
    let texte = 'A';
    let panne = false;
    const envoyes: string[] = [];
    const { c } = cycle({
      texteSnapshot: async () => texte,
      envoyerSnapshot: async (t) => {
        envoyes.push(t);
        return { ok: !panne };
      },
    });
    await c.tirerEtAppliquer();
    await c.tirerEtAppliquer();
    texte = 'B';
    panne = true;
    await c.tirerEtAppliquer();
    panne = false;
    await c.tirerEtAppliquer();
    await c.tirerEtAppliquer();
    c.envoye(null);
    await c.tirerEtAppliquer();
    c.envoye('B');
    await c.tirerEtAppliquer();
    expect(envoyes).toEqual(['A', 'B', 'B', 'B']);
  });

  it('never runs two at once, and not while sharing is off', async () => {
    let liberer = () => {};
    const { c, envoyes, statut, arreter } = cycle({
      tirer: () => new Promise((ok) => (liberer = () => ok({ mutations: [], comptes_maj: null, invitations_maj: null, revision: 8 }))),
    });
    const premier = c.tirerEtAppliquer();
    expect(await c.tirerEtAppliquer()).toBe(false);
    liberer();
    expect(await premier).toBe(true);
    expect(envoyes).toEqual(['{"tables":{}}']);
    expect(statut().revision).toBe(8);
    arreter();
    expect(await c.tirerEtAppliquer()).toBe(false);
  });

  it('keeps accounts changed by the server when storing them failed, and stores them next time', async () => {
    let tirages = 0;
    let panne = true;
    const { c, comptes } = cycle({
      tirer: async () => ({ mutations: [], comptes_maj: tirages++ === 0 ? [{ id: 'awa', premier_acces: false }] : null, invitations_maj: null }),
      enregistrerComptes: async (l) => {
        if (panne) throw new Error('écriture refusée');
        comptes.push(l);
      },
    });
    expect(await c.tirerEtAppliquer()).toBe(false);
    panne = false;
    expect(await c.tirerEtAppliquer()).toBe(true);
    expect(comptes).toEqual([[{ id: 'awa', premier_acces: false }]]);
  });
});
