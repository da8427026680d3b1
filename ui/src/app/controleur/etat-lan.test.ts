import { afterEach, describe, expect, it, vi } from 'vitest';
import { baseDeTest, ficheDeTest } from '../../core/test-outils';
import { SourceMemoire } from '../../core/source/source-memoire';
import type { CompteStocke, Fiche } from '../../core/types-base';
import { Controleur } from './controleur';
import { equipeModifiee } from './etat-equipe';
import { MESSAGES_LAN, arreterCycleLan, basculerPartage, revoquerAppareilLan, tirerEtAppliquer } from './etat-lan';

const T = 'commandes_couture';
const URL_BASE = 'http://192.168.1.20:47820';
const mariam: CompteStocke = { id: 'p', identifiant: 'mariam', nom_complet: 'Mariam', role: 'proprietaire', actif: true };
const awa: CompteStocke = {
  id: 'a',
  identifiant: 'awa',
  nom_complet: 'Awa Diop',
  role: 'operateur',
  actif: true,
  premier_acces: true,
};
const session = {
  token: 'tk-0123456789abcdef',
  identifiant: 'awa',
  nom_complet: 'Awa Diop',
  role: 'operateur',
  device_label: 'Android',
  derniere_activite_ms: 1,
};
const fiche = ficheDeTest;

interface Tirage {
  mutations?: unknown[];
  comptes_maj?: unknown[] | null;
  invitations_maj?: unknown[] | null;
  sessions?: unknown[];
}

/** A host bridge that answers as the LAN server does; `panne` makes a command fail with the host's message. */
function hoteFactice() {
  const appels: [string, Record<string, unknown>][] = [];
  const tirages: Tirage[] = [];
  const pannes = new Map<string, string>();
  let revision = 0;
  let snapshot = '';
  (globalThis as Record<string, unknown>).__KORVEL_HOST__ = {
    invoke: async (commande: string, args: Record<string, unknown>) => {
      appels.push([commande, args]);
      const panne = pannes.get(commande);
      if (panne) throw new Error(panne);
      switch (commande) {
        case 'demarrer_serveur_wifi':
          snapshot = String(args.snapshotJson);
          return JSON.stringify({
            actif: true,
            ip: '192.168.1.20',
            port: 47820,
            url_base: URL_BASE,
            sessions: [],
            revision: ++revision,
          });
        case 'maj_snapshot_wifi':
          snapshot = String(args.snapshotJson);
          return JSON.stringify({ ok: true, revision: ++revision });
        case 'tirer_mutations_wifi': {
          const t = tirages.shift() ?? {};
          return JSON.stringify({ mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], ...t, revision });
        }
        default:
          return JSON.stringify({ ok: true });
      }
    },
  };
  return {
    appels,
    commandes: () => appels.map(([c]) => c),
    tirages,
    pannes,
    snapshot: () => JSON.parse(snapshot) as { comptes: CompteStocke[]; tables: Record<string, Fiche[]> },
    texteSnapshot: () => snapshot,
  };
}

const ctx = baseDeTest();
const controleurs: Controleur[] = [];

async function controleur(source = new SourceMemoire({ [T]: [fiche('c1', { client: 'Fatou' })] })) {
  await ctx.base.comptes.bulkPut([mariam, awa]);
  const c = new Controleur(ctx.base, { ouvrirSession: () => {}, verrouillerSession: () => {} }, source);
  controleurs.push(c);
  await c.demarrer(null);
  c.magasin.modifier({ compte: mariam });
  return { c, source };
}

const journal = async () =>
  (await ctx.base.lireJournalRecent()).reverse().map((e) => [e.utilisateur, e.action, e.cible, e.details]);

afterEach(() => {
  for (const c of controleurs.splice(0)) arreterCycleLan(c);
  delete (globalThis as Record<string, unknown>).__KORVEL_HOST__;
  vi.useRealTimers();
});

describe('sharing switch', () => {
  it('in a plain browser only says sharing needs the installed application', async () => {
    const { c } = await controleur();
    await basculerPartage(c);
    expect(c.etat.messageEquipe).toEqual({ texte: MESSAGES_LAN.sansHote, erreur: false });
    expect(c.etat.serveurLan.actif).toBe(false);
    expect(await journal()).toEqual([]);
  });

  it('starts with a snapshot of the kept lists, runs a cycle every two seconds, and stops after a last pull', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const hote = hoteFactice();
    const { c, source } = await controleur();
    await basculerPartage(c);

    // At start-up the controller read the server's status.
    expect(hote.commandes().slice(0, 2)).toEqual(['etat_serveur_wifi', 'demarrer_serveur_wifi']);
    expect(hote.appels[1][1].port).toBe(47820);
    hote.appels.splice(0, 1);
    expect(hote.snapshot().tables[T].map((f) => f.id)).toEqual(['c1']);
    expect(
      hote
        .snapshot()
        .comptes.map((x) => x.identifiant)
        .sort(),
    ).toEqual(['awa', 'mariam']);
    expect(c.etat.serveurLan).toMatchObject({ actif: true, url_base: URL_BASE });
    expect(c.etat.messageEquipe).toEqual({ texte: MESSAGES_LAN.actif(URL_BASE), erreur: false });

    // Each tick pulls; the server already holds the snapshot, so the same text is not sent again.
    await vi.advanceTimersByTimeAsync(2000);
    await vi.waitFor(() => expect(hote.commandes()).toEqual(['demarrer_serveur_wifi', 'tirer_mutations_wifi']));
    // The next cycle, after the one under way: still nothing sent again.
    expect(await tirerEtAppliquer(c)).toBe(true);
    expect(hote.commandes()).toEqual(['demarrer_serveur_wifi', 'tirer_mutations_wifi', 'tirer_mutations_wifi']);

    // A change acknowledged to a phone just before the stop still reaches the store.
    hote.tirages.push({
      mutations: [{ op_uuid: 'o9', type: 'upsert', table: T, record: { id: 'c9', client: 'Dernière' }, utilisateur: 'awa' }],
    });
    await basculerPartage(c);
    // Stored, acknowledged so the server forgets it, published, and only then stopped.
    expect(hote.commandes().slice(-4)).toEqual([
      'tirer_mutations_wifi',
      'acquitter_mutations_wifi',
      'maj_snapshot_wifi',
      'arreter_serveur_wifi',
    ]);
    expect(hote.appels.at(-3)![1]).toEqual({ opUuids: ['o9'] });
    expect(c.etat.serveurLan).toEqual({ actif: false, ip: '127.0.0.1', port: 47820, url_base: '', sessions: [], revision: 0 });
    expect(c.etat.messageEquipe.texte).toBe(MESSAGES_LAN.arrete);
    expect(source.toutes(T).map((f) => f.id)).toEqual(['c9', 'c1']);
    expect(await journal()).toEqual([
      ['mariam', 'DEMARRAGE_WIFI_LOCAL', URL_BASE, 'actif'],
      ['mariam', 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete'],
    ]);

    // No more ticks once stopped.
    const n = hote.appels.length;
    await vi.advanceTimersByTimeAsync(6000);
    expect(hote.appels).toHaveLength(n);
  });

  it("shows the host's message and leaves the status as it was when the switch fails", async () => {
    const hote = hoteFactice();
    hote.pannes.set('demarrer_serveur_wifi', 'Ports 47820 à 47829 indisponibles.');
    const { c } = await controleur();
    await basculerPartage(c);
    expect(c.etat.messageEquipe).toEqual({
      texte: 'Impossible de basculer le serveur Wi-Fi local : Ports 47820 à 47829 indisponibles.',
      erreur: true,
    });
    expect(c.etat.serveurLan.actif).toBe(false);

    hote.pannes.clear();
    await basculerPartage(c);
    hote.pannes.set('arreter_serveur_wifi', 'Arrêt refusé.');
    await basculerPartage(c);
    expect(c.etat.messageEquipe.texte).toBe('Impossible de basculer le serveur Wi-Fi local : Arrêt refusé.');
    expect(c.etat.serveurLan).toMatchObject({ actif: true, url_base: URL_BASE });
    expect((await journal()).map((l) => l[1])).toEqual(['DEMARRAGE_WIFI_LOCAL']);
  });
});

describe('pull cycle wiring', () => {
  it('writes pulled changes through the record source, stores accounts and invitations, then pushes what it now holds', async () => {
    const hote = hoteFactice();
    const { c, source } = await controleur();
    const entendues: string[] = [];
    source.abonner((t) => entendues.push(t));
    await basculerPartage(c);
    arreterCycleLan(c);

    const invitation = { code: '123456', identifiant: 'awa', statut: 'utilisee', expire_le_ms: 5 };
    hote.tirages.push({
      mutations: [
        {
          op_uuid: 'o1',
          type: 'upsert',
          table: T,
          record: { id: 'c2', client: 'Aminata', est_formation: true },
          utilisateur: 'awa',
        },
        { op_uuid: 'o2', type: 'delete', table: T, id: 'c1', utilisateur: 'awa' },
        { op_uuid: 'o3', type: 'upsert', table: 'comptes', record: { id: 'p', role: 'lecteur' }, utilisateur: 'awa' },
      ],
      comptes_maj: [{ ...awa, premier_acces: false, sel_hex: 'ab' }],
      invitations_maj: [invitation],
      sessions: [session],
    });
    expect(await tirerEtAppliquer(c)).toBe(true);

    // Open lists hear of the run once; the record is a real one, stamped by the store.
    expect(entendues).toEqual([T]);
    expect(source.toutes(T).map((f) => [f.id, f.client, f.est_formation])).toEqual([['c2', 'Aminata', false]]);
    expect(c.etat.comptages.module1).toBe(1);
    expect(await ctx.base.comptes.get('p')).toMatchObject({ role: 'proprietaire' });
    expect(await ctx.base.comptes.get('a')).toMatchObject({ premier_acces: false, sel_hex: 'ab' });
    expect(c.etat.comptes.find((x) => x.id === 'a')?.premier_acces).toBe(false);
    expect(c.etat.invitations).toEqual([invitation]);
    expect((await ctx.base.meta.get('invitations_equipe'))?.valeur).toEqual([invitation]);
    expect(c.etat.serveurLan.sessions).toEqual([session]);
    expect(hote.snapshot().tables[T].map((f) => f.id)).toEqual(['c2']);
    expect(hote.snapshot().comptes.find((x) => x.id === 'a')?.premier_acces).toBe(false);
  });

  it('pushes a local change and a team change at once, without waiting for the timer', async () => {
    const hote = hoteFactice();
    const { c, source } = await controleur();
    await basculerPartage(c);
    arreterCycleLan(c);

    await source.ecrire(T, { client: 'Nouvelle' }, { utilisateur: 'mariam', formation: false });
    c.donneesChangees();
    await vi.waitFor(() => expect(hote.snapshot().tables[T].map((f) => f.client)).toEqual(['Nouvelle', 'Fatou']));

    const binta: CompteStocke = { id: 'b', identifiant: 'binta', role: 'lecteur', actif: true };
    equipeModifiee(c, { comptes: [mariam, awa, binta], invitations: [] }, 'creation');
    await vi.waitFor(() => expect(hote.snapshot().comptes.map((x) => x.identifiant)).toEqual(['mariam', 'awa', 'binta']));
  });

  it('a cycle whose writes fail keeps the pulled changes and writes them at the next one', async () => {
    const hote = hoteFactice();
    const { c, source } = await controleur();
    await basculerPartage(c);
    arreterCycleLan(c);
    source.echec = 'Stockage plein.';
    hote.tirages.push({
      mutations: [{ op_uuid: 'o1', type: 'upsert', table: T, record: { id: 'c2', client: 'Aminata' }, utilisateur: 'awa' }],
    });
    const pousses = hote.commandes().filter((x) => x === 'maj_snapshot_wifi').length;
    expect(await tirerEtAppliquer(c)).toBe(false);
    // Nothing half-done reaches the phones.
    expect(hote.commandes().filter((x) => x === 'maj_snapshot_wifi')).toHaveLength(pousses);

    source.echec = null;
    expect(await tirerEtAppliquer(c)).toBe(true);
    expect(source.toutes(T).map((f) => f.id)).toEqual(['c2', 'c1']);
    expect(hote.snapshot().tables[T].map((f) => f.id)).toEqual(['c2', 'c1']);
  });
});

describe('device revocation', () => {
  it('cuts the device off, journals it, drops its row, and a pull answered before cannot bring it back', async () => {
    const hote = hoteFactice();
    const { c } = await controleur();
    await basculerPartage(c);
    arreterCycleLan(c);
    hote.tirages.push({ sessions: [session] });
    await tirerEtAppliquer(c);
    expect(c.etat.serveurLan.sessions).toHaveLength(1);

    await revoquerAppareilLan(c, session);
    expect(hote.appels.at(-1)).toEqual(['revoquer_session_wifi', { token: session.token }]);
    expect(c.etat.serveurLan.sessions).toEqual([]);
    expect(c.etat.messageEquipe).toEqual({
      texte: 'Appareil « awa (Android) » déconnecté et révoqué immédiatement.',
      erreur: false,
    });
    expect((await journal()).at(-1)).toEqual(['mariam', 'REVOCATION_APPAREIL_WIFI', 'awa (Android)', 'tk-0123456']);

    hote.tirages.push({ sessions: [session] });
    await tirerEtAppliquer(c);
    expect(c.etat.serveurLan.sessions).toEqual([]);

    hote.pannes.set('revoquer_session_wifi', 'Session inconnue.');
    await revoquerAppareilLan(c, { ...session, token: 'autre' });
    expect(c.etat.messageEquipe).toEqual({ texte: 'Impossible de révoquer cet appareil\u00a0: Session inconnue.', erreur: true });
  });
});
