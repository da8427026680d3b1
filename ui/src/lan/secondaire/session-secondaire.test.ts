import { afterEach, describe, expect, it } from 'vitest';
import type { Fiche } from '../../core/types-base';
import { creerClientLan } from './client';
import { CLE_FILE } from './file-attente';
import { CLE_JETON } from './jeton';
import type { ConflitWifi } from './rejeu';
import { MESSAGES_SECONDAIRE as M, SessionSecondaire } from './session-secondaire';
import { principalFactice, type Appel, type Reponse } from './test-outils';

const T = 'commandes_couture';

/** A principal with one table, that can drop off the network or revoke the session. */
function monde() {
  const etat = {
    enLigne: true,
    revoque: false,
    commandes: [{ id: 'c1', client: 'Awa', version_enregistrement: 2 }] as Record<string, unknown>[],
    appliques: new Set<string>(),
  };
  const repondre = (a: Appel): Reponse => {
    if (!etat.enLigne) return 'reseau';
    if (a.chemin === '/api/wifi/login') return { statut: 200, corps: { ok: true, token: 'jeton-1', compte: { identifiant: 'awa', role: 'operateur' }, structure: {} } };
    if (a.chemin === '/api/wifi/logout') return { statut: 200, corps: { ok: true } };
    if (etat.revoque) return { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } };
    if (a.chemin === '/api/wifi/snapshot') {
      return { statut: 200, corps: { ok: true, compte: { identifiant: 'awa', role: 'operateur' }, structure: { nomOrganisme: 'Atelier' }, tables: { [T]: etat.commandes } } };
    }
    const m = a.corps as { op_uuid: string; type: string; record?: Record<string, unknown>; id?: string; base_version?: number; force?: boolean };
    if (etat.appliques.has(m.op_uuid)) return { statut: 200, corps: { ok: true, idempotent: true } };
    if (m.type === 'upsert' && m.record) {
      const id = m.record.id;
      const stockee = etat.commandes.find((f) => f.id === id);
      const v = Number(stockee?.version_enregistrement ?? 0);
      if (stockee && m.base_version !== undefined && !m.force && m.base_version < v) {
        return { statut: 409, corps: { ok: false, conflict: true, current: stockee, erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.' } };
      }
      const record: Record<string, unknown> = { ...m.record, version_enregistrement: Math.max(v, m.base_version ?? 0) + 1 };
      etat.commandes = [record, ...etat.commandes.filter((f) => f.id !== id)];
      etat.appliques.add(m.op_uuid);
      return { statut: 200, corps: { ok: true, record } };
    }
    etat.commandes = etat.commandes.filter((f) => f.id !== m.id);
    etat.appliques.add(m.op_uuid);
    return { statut: 200, corps: { ok: true } };
  };
  const { fetch, appels } = principalFactice(repondre);
  const conflits: ConflitWifi[] = [];
  /** False: the controller could not keep them. */
  const garde = { ok: true };
  let n = 0;
  const session = new SessionSecondaire({
    client: creerClientLan(fetch),
    ajouterConflits: (c) => (garde.ok ? (conflits.push(...c), true) : false),
    uuid: () => `op-${++n}`,
    maintenantIso: () => '2026-12-13T10:00:00.000Z',
  });
  return { etat, session, appels, conflits, garde };
}

const nouvelle = (id: string, client: string) => ({ id, client }) as unknown as Fiche;
const ids = (s: SessionSecondaire) => s.etat.tables[T].map((f) => f.id);

afterEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('secondary session', () => {
  it('signs in, works offline with the changes shown at once, and sends the queue when the Wi-Fi returns', async () => {
    const { etat, session } = monde();
    const login = await creerClientLan(principalFactice(() => ({ statut: 200, corps: { ok: true, token: 'jeton-1', compte: {} } })).fetch)
      .connexionCollaborateur({ identifiant: ' Awa ', code_invite: '', device_label: 'x', pin_hash_hex: 'p', mot_de_passe_hash_hex: '', nouveau_sel_hex: '', nouveau_pin_hash_hex: '', nouveau_mdp_hash_hex: '' });
    expect(login.ok).toBe(true);
    expect(sessionStorage.getItem(CLE_JETON)).toBe('jeton-1');

    await session.ouvrir({ token: 'jeton-1', compte: { identifiant: 'awa' }, structure: { nomOrganisme: 'Atelier' } });
    expect(session.etat.structure?.nomOrganisme).toBe('Atelier');
    expect(ids(session)).toEqual(['c1']);

    etat.enLigne = false;
    const r1 = await session.envoyerMutation({ type: 'upsert', table: T, record: nouvelle('n1', 'Bintou') });
    const r2 = await session.envoyerMutation({ type: 'upsert', table: T, record: nouvelle('n2', 'Chantal') });
    expect(r1).toMatchObject({ ok: true, horsLigne: true, message: M.horsLigne });
    expect(r2.ok).toBe(true);
    expect(session.etat.enLigne).toBe(false);
    expect(session.etat.file).toHaveLength(2);
    expect(ids(session)).toEqual(['n2', 'n1', 'c1']);
    expect(session.etat.nbFiches).toBe(3);
    expect(JSON.parse(localStorage.getItem(CLE_FILE)!)).toHaveLength(2);

    // A refresh while still offline keeps the drafts on screen.
    await session.synchroniser();
    expect(ids(session)).toEqual(['n2', 'n1', 'c1']);

    etat.enLigne = true;
    await session.synchroniser();
    expect(session.etat.file).toEqual([]);
    expect(localStorage.getItem(CLE_FILE)).toBe('[]');
    expect(session.etat.enLigne).toBe(true);
    expect(etat.commandes.map((f) => f.id)).toEqual(['n2', 'n1', 'c1']);
    expect(ids(session)).toEqual(['n2', 'n1', 'c1']);
  });

  it('a queue left by a closed tab is replayed after the next sign-in', async () => {
    const a = monde();
    await a.session.ouvrir({ token: 'jeton-1', compte: {}, structure: {} });
    a.etat.enLigne = false;
    await a.session.envoyerMutation({ type: 'delete', table: T, id: 'c1' });
    sessionStorage.clear(); // the tab closes

    const b = monde();
    expect(b.session.etat.file).toHaveLength(1);
    await b.session.demarrer();
    expect(b.session.etat.jeton).toBe('');
    await b.session.ouvrir({ token: 'jeton-2', compte: {}, structure: {} });
    expect(b.etat.commandes).toEqual([]);
    expect(b.session.etat.file).toEqual([]);
  });

  it('revocation ends the session with the server message and keeps the queue', async () => {
    const { etat, session } = monde();
    sessionStorage.setItem(CLE_JETON, 'jeton-1');
    await session.demarrer();
    expect(session.etat.compte).toMatchObject({ identifiant: 'awa' });

    etat.enLigne = false;
    await session.envoyerMutation({ type: 'upsert', table: T, record: nouvelle('n1', 'Bintou') });
    etat.enLigne = true;
    etat.revoque = true;
    await session.synchroniser();
    expect(session.etat).toMatchObject({ jeton: '', compte: null, messageDepart: 'Session révoquée par le Propriétaire.' });
    expect(sessionStorage.getItem(CLE_JETON)).toBeNull();
    expect(session.etat.file).toHaveLength(1);
    expect(await session.envoyerMutation({ type: 'delete', table: T, id: 'c1' })).toEqual({ ok: false, message: M.sessionInactive });
  });

  it('a 409 becomes a conflict; the settled record is not lost when the Wi-Fi drops meanwhile', async () => {
    const { etat, session, conflits, appels } = monde();
    await session.ouvrir({ token: 'jeton-1', compte: {}, structure: {} });
    const mienne = { id: 'c1', client: 'Awa Diallo', version_enregistrement: 1 } as unknown as Fiche;
    const r = await session.envoyerMutation({ type: 'upsert', table: T, record: mienne, base_version: 1 });
    expect(r).toEqual({ ok: false, conflit: true, message: M.conflit });
    expect(conflits).toEqual([{ table: T, id: 'c1', local: mienne, distant: etat.commandes[0], source: 'wifi' }]);

    const fusionnee = { ...mienne, client: 'Awa Diallo (fusion)' };
    etat.enLigne = false;
    expect(await session.resoudreConflitWifi(conflits[0], fusionnee)).toEqual({ ok: false, message: M.horsLigneConflit });
    expect(etat.commandes[0].client).toBe('Awa');

    etat.enLigne = true;
    const avant = appels.length;
    expect(await session.resoudreConflitWifi(conflits[0], fusionnee)).toEqual({ ok: true, message: '' });
    expect(appels[avant].corps).toMatchObject({ type: 'upsert', force: true, base_version: 2, record: fusionnee });
    expect(etat.commandes[0]).toMatchObject({ client: 'Awa Diallo (fusion)', version_enregistrement: 3 });
    expect(session.etat.tables[T][0]).toMatchObject({ client: 'Awa Diallo (fusion)' });
  });

  it("a replayed change that meets a conflict leaves the queue only once the conflict is kept; keeping the principal's version sends nothing", async () => {
    const { etat, session, conflits, appels, garde } = monde();
    await session.ouvrir({ token: 'jeton-1', compte: {}, structure: {} });
    const depart = etat.commandes[0] as unknown as Fiche;
    etat.enLigne = false;
    await session.envoyerMutation({ type: 'upsert', table: T, record: nouvelle('c1', 'Awa hors ligne'), base_version: 2, base: depart });
    etat.commandes[0] = { ...etat.commandes[0], client: 'Awa (maître)', version_enregistrement: 3 };
    etat.enLigne = true;

    garde.ok = false;
    await session.synchroniser();
    expect(conflits).toEqual([]);
    expect(session.etat.file.map((r) => r.record?.client)).toEqual(['Awa hors ligne']);

    garde.ok = true;
    await session.synchroniser();
    expect(conflits).toMatchObject([{ id: 'c1', local: { client: 'Awa hors ligne' }, base: depart }]);
    expect(session.etat.file).toEqual([]);

    const avant = appels.length;
    expect(await session.resoudreConflitWifi(conflits[0], null)).toEqual({ ok: true, message: '' });
    expect(appels.slice(avant).map((a) => a.chemin)).toEqual(['/api/wifi/snapshot']);
    expect(etat.commandes[0].client).toBe('Awa (maître)');
  });

  it('a refusal is reported and the change dropped', async () => {
    const lecteur = principalFactice((a) =>
      a.chemin === '/api/wifi/mutate'
        ? { statut: 403, corps: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } }
        : { statut: 200, corps: { ok: true, tables: {} } },
    );
    const s = new SessionSecondaire({ client: creerClientLan(lecteur.fetch), ajouterConflits: () => true });
    await s.ouvrir({ token: 'jeton-1', compte: {}, structure: {} });
    expect(await s.envoyerMutation({ type: 'upsert', table: T, record: nouvelle('n1', 'x') })).toEqual({
      ok: false,
      message: 'Rôle Lecteur : accès strictement en lecture seule.',
      statut: 403,
    });
    expect(s.etat.file).toEqual([]);
    expect(s.etat.tables[T]).toEqual([]);
  });
});
