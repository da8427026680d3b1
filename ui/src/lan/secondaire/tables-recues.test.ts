import { describe, expect, it } from 'vitest';
import type { Fiche } from '../../core/types-base';
import { creerClientLan } from './client';
import { SessionSecondaire } from './session-secondaire';
import { aucuneTable, recevoirSnapshot, type TablesRecues } from './tables-recues';
import { principalFactice, type Appel } from './test-outils';

const T = 'commandes_couture';
const C = 'clientes_mesures';
const f = (id: string, v = 1, champs: Record<string, unknown> = {}) =>
  ({ id, version_enregistrement: v, ...champs }) as unknown as Fiche;
const ids = (r: TablesRecues | null, table = T) => r?.tables[table]?.map((x) => `${x.id}@${x.version_enregistrement}`);

describe('received tables', () => {
  const tenues: TablesRecues = { revision: 7, tables: { [T]: [f('a'), f('b'), f('c')], [C]: [f('k')] } };

  it.each([
    ['a whole snapshot replaces every table', { revision: 9, tables: { [T]: [f('z')] } }, 9, ['z@1'], []],
    [
      'a change keeps its place, a new record goes last',
      { revision: 8, depuis: 7, tables: { [T]: [f('d'), f('b', 2)] } },
      8,
      ['a@1', 'b@2', 'c@1', 'd@1'],
      ['k@1'],
    ],
    [
      'removed ids leave, even when listed as changed too',
      { revision: 8, depuis: 7, tables: { [T]: [f('c', 2)] }, supprimes: { [T]: ['a', 'c', 'inconnu'] } },
      8,
      ['b@1'],
      ['k@1'],
    ],
    ['an empty difference only moves the revision', { revision: 8, depuis: 7 }, 8, ['a@1', 'b@1', 'c@1'], ['k@1']],
    [
      'unusable entries are skipped',
      { revision: 8, depuis: 7, tables: { [T]: [{ pas: 'd’id' }, 3, f('e')] }, supprimes: { [T]: [5, 'b'] } },
      8,
      ['a@1', 'c@1', 'e@1'],
      ['k@1'],
    ],
  ])('%s', (_, reponse, revision, commandes, clientes) => {
    const r = recevoirSnapshot(tenues, reponse);
    expect(r?.revision).toBe(revision);
    expect(ids(r)).toEqual(commandes);
    expect(ids(r, C)).toEqual(clientes);
  });

  it('keeps the arrays of untouched tables, and refuses a difference from another revision', () => {
    const r = recevoirSnapshot(tenues, { revision: 8, depuis: 7, tables: { [T]: [f('d')] } });
    expect(r?.tables[C]).toBe(tenues.tables[C]);
    expect(recevoirSnapshot(tenues, { revision: 8, depuis: 6, tables: {} })).toBeNull();
    expect(recevoirSnapshot(aucuneTable(), { revision: 8, depuis: 6, tables: {} })).toBeNull();
  });
});

describe('refreshing a phone', () => {
  /** A principal that answers 304, a difference or the whole, as its server does. */
  function principal() {
    const etat = { revision: 3, commandes: [f('a'), f('b')], plancher: 0, changees: [] as [number, Fiche][] };
    const changer = (fiche: Fiche) => {
      etat.revision += 1;
      etat.commandes = [...etat.commandes.filter((x) => x.id !== fiche.id), fiche];
      etat.changees.push([etat.revision, fiche]);
    };
    const { fetch, appels } = principalFactice((a: Appel) => {
      const depuis = /depuis=(\d+)/.exec(a.chemin)?.[1];
      const base = { ok: true, revision: etat.revision, compte: { identifiant: 'awa', role: 'operateur' } };
      if (a.entetes['if-none-match'] === `"${etat.revision}"`) return { statut: 304 };
      if (depuis !== undefined && Number(depuis) >= etat.plancher) {
        const changees = etat.changees.filter(([r]) => r > Number(depuis)).map(([, x]) => x);
        return { statut: 200, corps: { ...base, depuis: Number(depuis), tables: { [T]: changees } } };
      }
      return { statut: 200, corps: { ...base, structure: {}, tables: { [T]: etat.commandes } } };
    });
    const session = new SessionSecondaire({ client: creerClientLan(fetch), ajouterConflits: () => {} });
    return { etat, changer, appels, session };
  }

  it('asks for what changed since the revision it holds; unchanged costs nothing on the page', async () => {
    const { changer, appels, session, etat } = principal();
    await session.ouvrir({ token: 'jeton', compte: { identifiant: 'awa' }, structure: {} } as never);
    expect(appels.at(-1)?.chemin).toBe('/api/wifi/snapshot');
    const avant = session.etat;
    let notifications = 0;
    session.abonner(() => notifications++);

    await session.rafraichirSnapshot();
    expect(appels.at(-1)?.chemin).toBe('/api/wifi/snapshot?depuis=3');
    expect(session.etat).toBe(avant);
    expect(notifications).toBe(0);

    changer(f('b', 2, { client: 'Bintou' }));
    await session.rafraichirSnapshot();
    expect(session.etat.tables[T].map((x) => `${x.id}@${x.version_enregistrement}`)).toEqual(['a@1', 'b@2']);

    // The server lost its history (a restart): the phone gets the whole again.
    etat.plancher = 10;
    changer(f('c'));
    await session.rafraichirSnapshot();
    expect(session.etat.tables[T].map((x) => x.id)).toEqual(['a', 'b', 'c']);
    expect(appels.at(-1)?.chemin).toBe('/api/wifi/snapshot?depuis=4');
  });
});
