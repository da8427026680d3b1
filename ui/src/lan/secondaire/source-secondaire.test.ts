// The record source of a secondary device on a real session and client, with
// a fake principal behind `fetch`: what the screens read (snapshot + offline
// queue), what a write sends, and how each answer reaches the caller.
import { afterEach, describe, expect, it } from 'vitest';
import { creerClientLan } from './client';
import { CLE_FILE } from './file-attente';
import type { ConflitWifi } from './rejeu';
import { SessionSecondaire } from './session-secondaire';
import { MESSAGE_FORMATION_SECONDAIRE, SourceSecondaire } from './source-secondaire';
import { principalFactice, type Appel, type Reponse } from './test-outils';

const T = 'commandes_couture';
const stockee = (id: string, client: string, version = 1, modifie = '2026-12-01T08:00:00.000Z') => ({
  id,
  client,
  op_uuid: `op-stocke-${id}-${version}`,
  version_enregistrement: version,
  cree_le: modifie,
  modifie_le: modifie,
  est_exemple: false,
  est_formation: false,
});

interface Mutation {
  op_uuid: string;
  type: string;
  record?: Record<string, unknown>;
  id?: string;
  base_version?: number;
  force?: boolean;
}

/** A principal with one order table; `refus` answers the mutations it names with that status and message. */
function monde() {
  const p = {
    enLigne: true,
    refus: null as null | ((m: Mutation) => { statut: number; erreur: string } | null),
    commandes: [stockee('c1', 'Awa', 2, '2026-12-02T08:00:00.000Z'), stockee('c2', 'Bintou')] as Record<string, unknown>[],
    recus: [] as Mutation[],
  };
  const repondre = (a: Appel): Reponse => {
    if (!p.enLigne) return 'reseau';
    if (a.chemin === '/api/wifi/snapshot') {
      return {
        statut: 200,
        corps: { ok: true, compte: { identifiant: 'fatou', role: 'operateur' }, tables: { [T]: p.commandes } },
      };
    }
    const m = a.corps as Mutation;
    p.recus.push(m);
    const refus = p.refus?.(m);
    if (refus)
      return {
        statut: refus.statut,
        corps: { ok: false, erreur: refus.erreur, ...(refus.statut === 409 ? { current: p.commandes[0] } : {}) },
      };
    if (m.type === 'delete') {
      p.commandes = p.commandes.filter((f) => f.id !== m.id);
      return { statut: 200, corps: { ok: true } };
    }
    const avant = p.commandes.find((f) => f.id === m.record!.id);
    const record: Record<string, unknown> = {
      ...m.record,
      op_uuid: m.op_uuid,
      version_enregistrement: Number(avant?.version_enregistrement ?? 0) + 1,
      modifie_le: `2026-12-13T10:00:0${p.recus.length}.000Z`,
    };
    p.commandes = [record, ...p.commandes.filter((f) => f.id !== record.id)];
    return { statut: 200, corps: { ok: true, record } };
  };
  const { fetch } = principalFactice(repondre);
  const conflits: ConflitWifi[] = [];
  let n = 0;
  const session = new SessionSecondaire({ client: creerClientLan(fetch), ajouterConflits: (c) => void conflits.push(...c) });
  const source = new SourceSecondaire(
    session,
    () => '2026-12-13T09:00:00.000Z',
    () => `uuid-${++n}`,
  );
  const entendues: string[] = [];
  source.abonner((t) => entendues.push(t));
  return { p, session, source, conflits, entendues };
}

async function connecte() {
  const m = monde();
  await m.session.ouvrir({ token: 'jeton', compte: { identifiant: 'fatou', role: 'operateur' }, structure: {} });
  m.entendues.length = 0;
  return m;
}

const lire = async (s: SourceSecondaire) => {
  const r = await s.lire(T, false);
  if (!r.ok) throw new Error(r.message);
  return r.fiches;
};
const clients = async (s: SourceSecondaire) => (await lire(s)).map((f) => f.client);

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('secondary record source', () => {
  it('reads the snapshot newest first, keeps the same list while nothing changed, and hears the principal’s changes', async () => {
    const { p, session, source, entendues } = await connecte();
    const avant = await lire(source);
    expect(avant.map((f) => f.client)).toEqual(['Awa', 'Bintou']);

    await session.rafraichirSnapshot();
    expect(await lire(source)).toBe(avant);
    expect(entendues).toEqual([]);

    p.commandes = [stockee('c3', 'Chantal', 1, '2026-12-03T08:00:00.000Z'), ...p.commandes];
    await session.rafraichirSnapshot();
    expect(entendues).toEqual([T]);
    expect(await clients(source)).toEqual(['Chantal', 'Awa', 'Bintou']);
    expect(await source.compter()).toMatchObject({ ok: true, comptages: { module1: 3 } });
  });

  it('sends an edit with a fresh op_uuid and the version it started from, and shows the stored record at once', async () => {
    const { p, source, entendues } = await connecte();
    const awa = (await lire(source))[0];
    const r = await source.ecrire(
      T,
      { ...awa, client: 'Awa Mbemba' },
      { utilisateur: 'fatou', formation: false, versionBase: 2 },
    );
    expect(r).toMatchObject({ ok: true, fiche: { id: 'c1', client: 'Awa Mbemba', version_enregistrement: 3 } });
    // The record's own op_uuid names its last stored change: sending it again would be taken as done.
    expect(p.recus[0]).toMatchObject({ type: 'upsert', op_uuid: 'uuid-1', base_version: 2, force: false });
    expect(p.recus[0].record).toMatchObject({ id: 'c1', op_uuid: 'uuid-1', est_formation: false });
    expect(await clients(source)).toEqual(['Awa Mbemba', 'Bintou']);
    // The writer knows of its own change.
    expect(entendues).toEqual([]);
  });

  it('offline: the new records show at the top at once, the queue survives in storage, and empties when the Wi-Fi returns', async () => {
    const { p, session, source } = await connecte();
    p.enLigne = false;
    for (const client of ['Diane', 'Esther']) {
      const r = await source.ecrire(T, { client }, { utilisateur: 'fatou', formation: false });
      expect(r).toMatchObject({
        ok: true,
        message: 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.',
      });
    }
    expect(await clients(source)).toEqual(['Esther', 'Diane', 'Awa', 'Bintou']);
    expect(session.etat).toMatchObject({ enLigne: false });
    expect(JSON.parse(localStorage.getItem(CLE_FILE)!)).toHaveLength(2);

    // Still offline: the 4-second tick leaves the list and the queue as they are.
    await session.synchroniser();
    expect(session.etat.file).toHaveLength(2);

    p.enLigne = true;
    await session.synchroniser();
    expect(session.etat.file).toHaveLength(0);
    expect(p.recus.map((m) => m.record?.client)).toEqual(['Diane', 'Esther']);
    expect(await clients(source)).toEqual(['Esther', 'Diane', 'Awa', 'Bintou']);
  });

  it.each([
    [403, 'Rôle Lecteur : accès strictement en lecture seule.', { refus: true }],
    [400, 'Enregistrement manquant.', { refus: true }],
    [
      409,
      'Cette fiche a été modifiée sur l’appareil principal pendant votre saisie\u00a0: choisissez les valeurs à garder.',
      { conflit: true },
    ],
    [401, 'Session révoquée par le Propriétaire.', {}],
  ])('an answer %i reaches the caller as a failure with its message', async (statut, message, extra) => {
    const { p, session, source, conflits } = await connecte();
    p.refus = () => ({ statut, erreur: statut === 409 ? 'Conflit de version : cette fiche a été modifiée ailleurs.' : message });
    const awa = (await lire(source))[0];
    const r = await source.ecrire(T, { ...awa, client: 'Awa M.' }, { utilisateur: 'fatou', formation: false, versionBase: 2 });
    expect(r).toEqual({ ok: false, message, ...extra });
    expect(session.etat.file).toEqual([]);
    expect(conflits).toHaveLength(statut === 409 ? 1 : 0);
    // The record as the edit found it goes with the conflict, never over the wire.
    if (statut === 409)
      expect(conflits[0]).toMatchObject({
        id: 'c1',
        source: 'wifi',
        local: { client: 'Awa M.' },
        distant: { client: 'Awa' },
        base: awa,
      });
    expect(Object.keys(p.recus[0])).not.toContain('base');
    // A 401 ends the session: the join screen takes over with the server's message.
    expect(session.etat.jeton === '').toBe(statut === 401);
    if (statut === 401) expect(session.etat.messageDepart).toBe(message);
  });

  it('deletes one by one, stops at the first refusal and says how many went', async () => {
    const { p, session, source, entendues } = await connecte();
    const r = await source.supprimer(T, ['c2'], { utilisateur: 'fatou' });
    expect(r).toEqual({ ok: true, nombre: 1 });
    expect(await clients(source)).toEqual(['Awa']);

    p.commandes.push(stockee('c4', 'Fanta'), stockee('c5', 'Grâce'));
    await session.rafraichirSnapshot();
    entendues.length = 0;
    p.refus = (m) =>
      m.id === 'c5' ? { statut: 403, erreur: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.' } : null;
    expect(await source.supprimer(T, ['c4', 'c5'], { utilisateur: 'fatou' })).toEqual({
      ok: false,
      message:
        'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire. (1 élément(s) supprimé(s) avant ce refus)',
    });
    expect(entendues).toEqual([T]);
    expect(await clients(source)).toEqual(['Awa', 'Grâce']);
  });
  it('keeps training records on the principal', async () => {
    const { p, source } = await connecte();
    expect(await source.ecrire(T, { client: 'Essai' }, { utilisateur: 'fatou', formation: true })).toEqual({
      ok: false,
      message: MESSAGE_FORMATION_SECONDAIRE,
    });
    expect(p.recus).toEqual([]);
  });
});
