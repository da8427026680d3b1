import { afterEach, describe, expect, it } from 'vitest';
import type { Fiche } from '../../core/types-base';
import { CLE_FILE, ajouterALaFile, lireFile, nouvelleRequete, retirerOperationsFiche, superposerFile, type RequeteMutation } from './file-attente';
import { creerClientLan, type ResultatMutation } from './client';
import { rejouer } from './rejeu';
import { principalFactice, type Reponse } from './test-outils';

const fiche = (id: string, champs: Record<string, unknown> = {}): Fiche =>
  ({ id, op_uuid: `op-${id}`, version_enregistrement: 1, cree_le: '', modifie_le: '', est_exemple: false, est_formation: false, ...champs }) as Fiche;
const upsert = (op: string, f: Fiche, table = 'commandes_couture'): RequeteMutation => ({ op_uuid: op, type: 'upsert', table, record: f });
const suppr = (op: string, id: string, table = 'commandes_couture'): RequeteMutation => ({ op_uuid: op, type: 'delete', table, id });

afterEach(() => localStorage.clear());

describe('offline queue', () => {
  it('lays the queue over the received tables, oldest first', () => {
    const recues = {
      commandes_couture: [fiche('a', { client: 'Awa' }), fiche('b'), fiche('c')],
      clientes_mesures: [fiche('m1')],
      inconnue: [fiche('z')],
    };
    const file = [
      upsert('1', fiche('b', { client: 'Bintou, modifiée hors ligne' })),
      upsert('2', fiche('n', { client: 'Nouvelle' })),
      suppr('3', 'c'),
      upsert('4', fiche('n', { client: 'Nouvelle, corrigée' })),
      suppr('5', 'm1', 'clientes_mesures'),
      upsert('6', fiche('q'), 'table_inconnue'),
    ];
    const t = superposerFile(recues, file);
    expect(t.commandes_couture.map((f) => [f.id, f.client])).toEqual([
      ['n', 'Nouvelle, corrigée'],
      ['a', 'Awa'],
      ['b', 'Bintou, modifiée hors ligne'],
    ]);
    expect(t.clientes_mesures).toEqual([]);
    expect(Object.keys(t).sort()).toEqual(['caisse_couture', 'catalogue_modeles', 'clientes_mesures', 'commandes_couture', 'stock_mercerie']);
    expect(recues.commandes_couture.map((f) => f.id)).toEqual(['a', 'b', 'c']);
  });

  it('replaces an entry with the same op_uuid at the end, and drops a settled record', () => {
    let file = ajouterALaFile([], upsert('1', fiche('a')));
    file = ajouterALaFile(file, upsert('2', fiche('b')));
    file = ajouterALaFile(file, upsert('1', fiche('a', { v: 2 })));
    expect(file.map((r) => r.op_uuid)).toEqual(['2', '1']);
    expect(file[1].record?.v).toBe(2);
    expect(retirerOperationsFiche([...file, suppr('3', 'a'), suppr('4', 'a', 'caisse_couture')], 'commandes_couture', 'a').map((r) => r.op_uuid)).toEqual(['2', '4']);
  });

  it('reads what is stored, and nothing from a broken value', () => {
    localStorage.setItem(CLE_FILE, JSON.stringify([upsert('1', fiche('a')), { op_uuid: '2' }, 'x', suppr('3', 'b')]));
    expect(lireFile().map((r) => r.op_uuid)).toEqual(['1', '3']);
    for (const casse of ['{', '{"a":1}', 'null']) {
      localStorage.setItem(CLE_FILE, casse);
      expect(lireFile()).toEqual([]);
    }
  });

  it("takes the record's op_uuid, else a new one", () => {
    const avec = nouvelleRequete({ type: 'upsert', table: 't', record: fiche('a'), base_version: 3 }, 'T', () => 'neuf');
    expect(avec).toEqual({ op_uuid: 'op-a', type: 'upsert', table: 't', record: fiche('a'), base_version: 3, cree_le: 'T' });
    expect(nouvelleRequete({ type: 'delete', table: 't', id: 'a' }, 'T', () => 'neuf')).toEqual({
      op_uuid: 'neuf', type: 'delete', table: 't', id: 'a', cree_le: 'T',
    });
  });
});

describe('posterMutation: answers become results', () => {
  const CAS: [string, Reponse, Partial<ResultatMutation>][] = [
    ['200', { statut: 200, corps: { ok: true, record: { id: 'a' }, revision: 3 } }, { issue: 'accepte', ok: true }],
    ['200 idempotent', { statut: 200, corps: { ok: true, idempotent: true } }, { issue: 'accepte' }],
    ['401', { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } }, { issue: 'revoque', erreur: 'Session révoquée par le Propriétaire.' }],
    ['401 without JSON', { statut: 401, corps: '', type: 'text/plain' }, { issue: 'revoque', erreur: 'Session révoquée ou expirée.' }],
    ['403', { statut: 403, corps: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } }, { issue: 'refuse', statut: 403 }],
    ['403 without message', { statut: 403, corps: {} }, { issue: 'refuse', erreur: 'Action refusée pour votre rôle.' }],
    ['400', { statut: 400, corps: { ok: false, erreur: 'Enregistrement manquant.' } }, { issue: 'refuse', statut: 400, erreur: 'Enregistrement manquant.' }],
    ['409', { statut: 409, corps: { ok: false, conflict: true, current: { id: 'a' }, revision: 9 } }, { issue: 'conflit', current: { id: 'a' }, revision: 9, erreur: 'Conflit de version.' }],
    ['network', 'reseau', { issue: 'horsLigne', erreur: 'Hors ligne : opération mise en attente de synchronisation.' }],
    // No answer from the application itself: the change must not be dropped.
    ['502 from something in between', { statut: 502, corps: '<html>', type: 'text/html' }, { issue: 'horsLigne' }],
    ['200 that is not JSON', { statut: 200, corps: 'OK', type: 'text/plain' }, { issue: 'horsLigne' }],
  ];
  it.each(CAS)('%s', async (_, reponse, attendu) => {
    const { fetch, appels } = principalFactice(() => reponse);
    const r = await creerClientLan(fetch).posterMutation('jeton-1', upsert('1', fiche('a')), true);
    expect(r).toMatchObject(attendu);
    expect(appels[0]).toMatchObject({
      methode: 'POST',
      chemin: '/api/wifi/mutate',
      entetes: { authorization: 'Bearer jeton-1', 'content-type': 'application/json' },
      corps: { op_uuid: '1', force: true },
    });
  });
});

describe('replay', () => {
  const file = [{ ...upsert('1', fiche('a')), base: fiche('a', { v: 'départ' }) }, suppr('2', 'b'), upsert('3', fiche('c'))];
  const accepte: ResultatMutation = { issue: 'accepte', ok: true, reponse: { ok: true } };
  const reseau: ResultatMutation = { issue: 'horsLigne', ok: false, horsLigne: true, erreur: '' };

  it('stops at a network failure and keeps that request and the later ones, in order', async () => {
    const envoyees: string[] = [];
    const bilan = await rejouer(file, async (r) => {
      envoyees.push(r.op_uuid);
      return r.op_uuid === '2' ? reseau : accepte;
    });
    expect(envoyees).toEqual(['1', '2']);
    expect(bilan.reste.map((r) => r.op_uuid)).toEqual(['2', '3']);
    expect(bilan.arret).toEqual({ cause: 'horsLigne' });
  });

  it('notes conflicts and drops refusals; a revoked session keeps what was not answered', async () => {
    const refus = 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.';
    const reponses: Record<string, ResultatMutation> = {
      '1': { issue: 'conflit', ok: false, conflit: true, current: fiche('a', { v: 'maître' }), revision: 4, erreur: '', statut: 409 },
      '2': { issue: 'refuse', ok: false, erreur: refus, statut: 403, refuse: true },
      '3': { issue: 'revoque', ok: false, revoque: true, erreur: 'Session révoquée par le Propriétaire.', statut: 401 },
    };
    const bilan = await rejouer(file, async (r) => reponses[r.op_uuid]);
    expect(bilan.conflits).toEqual([{ table: 'commandes_couture', id: 'a', local: fiche('a'), distant: fiche('a', { v: 'maître' }), source: 'wifi', base: fiche('a', { v: 'départ' }) }]);
    expect(bilan.enConflit.map((r) => r.op_uuid)).toEqual(['1']);
    expect(bilan.refus).toEqual([refus]);
    expect(bilan.reste.map((r) => r.op_uuid)).toEqual(['3']);
    expect(bilan.arret).toEqual({ cause: 'revoque', erreur: 'Session révoquée par le Propriétaire.' });
  });
});
