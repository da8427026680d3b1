// The application as a phone runs it against a fake principal behind `fetch`:
// the join screen with its first access, the banner's offline state and
// counter, the module screen writing through the principal with its refusals,
// a revoked session, and a Wi-Fi conflict kept through a reload and a network failure.
import { pbkdf2Sync } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { App } from './app';
import { baseLocale } from '../core/base-locale';
import { creerClientLan } from '../lan/secondaire/client';
import { CLE_JETON } from '../lan/secondaire/jeton';
import { principalFactice, type Appel, type Reponse } from '../lan/secondaire/test-outils';
import { oublierEtatsVues } from '../modules/ecran-module/ecran-module';
import { creerControleurSecondaire, demarrerSecondaire } from './controleur/etat-secondaire';
import type { Controleur } from './controleur/controleur';
import { ATTENTE } from './test-application';

const T = 'clientes_mesures';
const SEL = '0123456789abcdef0123456789abcdef';
const hash = (secret: string, sel: string) => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');
const COMPTE = { id: 'f1', identifiant: 'fatou.d', nom_complet: 'Fatou Diallo', role: 'operateur', actif: true };

interface Mutation {
  op_uuid: string;
  type: string;
  record?: Record<string, unknown>;
  id?: string;
  base_version?: number;
  force?: boolean;
}
type Refus = { statut: number; erreur: string } | 'reseau' | null;

function principal() {
  const p = {
    enLigne: true,
    revoque: false,
    refus: null as null | ((m: Mutation) => Refus),
    fiches: [{ id: 'k1', nom_cliente: 'Awa', version_enregistrement: 3, modifie_le: '2026-12-01T08:00:00.000Z' }] as Record<
      string,
      unknown
    >[],
    logins: [] as Record<string, string>[],
    recus: [] as Mutation[],
  };
  const repondre = (a: Appel): Reponse => {
    if (!p.enLigne) return 'reseau';
    const corps = a.corps as Record<string, string>;
    if (a.chemin === '/api/wifi/rejoindre') {
      if (corps.code !== '123456') return { statut: 410, corps: { ok: false, erreur: "Code d'invitation expiré." } };
      return {
        statut: 200,
        corps: {
          ok: true,
          identifiant: 'fatou.d',
          nom_complet: 'Fatou Diallo',
          sel_hex: SEL,
          a_mot_de_passe: true,
          premier_acces: true,
        },
      };
    }
    if (a.chemin === '/api/wifi/login') {
      p.logins.push(corps);
      return { statut: 200, corps: { ok: true, token: 'jeton-1', compte: COMPTE, structure: { nomOrganisme: 'Atelier Awa' } } };
    }
    if (a.chemin === '/api/wifi/logout') return { statut: 200, corps: { ok: true } };
    if (p.revoque) return { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } };
    if (a.chemin === '/api/wifi/snapshot') {
      return {
        statut: 200,
        corps: { ok: true, compte: COMPTE, structure: { nomOrganisme: 'Atelier Awa' }, tables: { [T]: p.fiches } },
      };
    }
    const m = a.corps as Mutation;
    const refus = p.refus?.(m) ?? null;
    if (refus === 'reseau') return 'reseau';
    p.recus.push(m);
    if (refus) return { statut: refus.statut, corps: { ok: false, erreur: refus.erreur, current: p.fiches[0] } };
    const record: Record<string, unknown> = { ...m.record, version_enregistrement: 9, modifie_le: '2026-12-13T10:00:00.000Z' };
    p.fiches = [record, ...p.fiches.filter((f) => f.id !== record.id)];
    return { statut: 200, corps: { ok: true, record } };
  };
  return { p, ...principalFactice(repondre) };
}

let arreter: () => void = () => undefined;

async function telephone(opts: { connecte: boolean; invite?: string }) {
  const monde = principal();
  if (opts.connecte) sessionStorage.setItem(CLE_JETON, 'jeton-1');
  const c: Controleur = creerControleurSecondaire(
    baseLocale(),
    { secondaire: true, codeInvitation: opts.invite ?? '', app_nom: 'KORVEL Vestora', structure_nom: 'Atelier Awa' },
    creerClientLan(monde.fetch),
  );
  // The 4-second tick stays out of the way; the tests press "Synchroniser".
  arreter = await demarrerSecondaire(c, 3_600_000);
  render(<App controleur={c} />);
  return { ...monde, c };
}

const bandeau = () =>
  screen.getByText(/Connecté au Wi-Fi équipe|Hors ligne \(brouillons locaux actifs\)/).closest('.bandeau') as HTMLElement;
const saisir = (nom: RegExp | string, valeur: string) =>
  fireEvent.change(screen.getByLabelText(nom), { target: { value: valeur } });

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  oublierEtatsVues();
  window.innerWidth = 360;
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
});
afterEach(() => {
  arreter();
  cleanup();
  window.innerWidth = 1024;
});

describe('secondary device', () => {
  it('joins with the invitation, must personalise its secrets first, then opens the workspace', async () => {
    const { p, appels } = await telephone({ connecte: false, invite: ' 123456 ' });
    expect(await screen.findByRole('heading', { name: "Rejoindre l'équipe" }, ATTENTE)).toBeTruthy();
    expect(screen.getByText('KORVEL Vestora · Atelier Awa')).toBeTruthy();
    expect((screen.getByLabelText("Code d'invitation à 6 chiffres *") as HTMLInputElement).value).toBe('123456');

    fireEvent.click(screen.getByRole('button', { name: "Valider le code d'invitation" }));
    expect(
      await screen.findByText(
        'Invitation validée pour Fatou Diallo. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
      ),
    ).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Connexion collaborateur' })).toBeTruthy();
    const identifiant = screen.getByLabelText('Identifiant collaborateur *') as HTMLInputElement;
    expect([identifiant.value, identifiant.readOnly]).toEqual(['fatou.d', true]);
    expect(screen.getByRole('group', { name: 'Premier accès — Personnalisation obligatoire' })).toBeTruthy();

    const envoyer = () => fireEvent.click(screen.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }));
    const alerte = () => screen.getByRole('alert').textContent;
    saisir('Mot de passe initial (remis par le Propriétaire) *', 'couture1');
    // Pasted as copied from a note: the spaces go.
    saisir('Code PIN initial à 6 chiffres *', '12 34 56');
    expect((screen.getByLabelText('Code PIN initial à 6 chiffres *') as HTMLInputElement).value).toBe('123456');
    saisir('Nouveau mot de passe personnel (6+ car.) *', 'couture1');
    saisir('Confirmer le nouveau mot de passe *', 'couture1');
    envoyer();
    await waitFor(() => expect(alerte()).toBe('Choisissez un mot de passe différent du mot de passe initial.'));
    saisir('Nouveau mot de passe personnel (6+ car.) *', 'perso-2026');
    saisir('Confirmer le nouveau mot de passe *', 'perso-2026');
    saisir('Nouveau PIN (6 chiffres) *', '123456');
    saisir('Confirmer le nouveau PIN *', '123456');
    envoyer();
    await waitFor(() => expect(alerte()).toBe('Choisissez un PIN personnel différent du PIN initial.'));
    expect(appels.some((a) => a.chemin === '/api/wifi/login')).toBe(false);

    saisir('Nouveau PIN (6 chiffres) *', '654321');
    saisir('Confirmer le nouveau PIN *', '654321');
    envoyer();
    expect(await screen.findByRole('heading', { level: 1, name: /^Tableau de bord — / }, { timeout: 20_000 })).toBeTruthy();
    expect(within(bandeau()).getByText('Connecté au Wi-Fi équipe')).toBeTruthy();
    expect(within(bandeau()).getByText('Fatou Diallo (Opérateur)')).toBeTruthy();

    // The hashes the principal can check, the session kept for this tab only.
    const login = p.logins[0];
    expect(login).toMatchObject({ identifiant: 'fatou.d', code_invite: '123456', device_label: 'Navigateur collaborateur' });
    expect(login.pin_hash_hex).toBe(hash('123456', SEL));
    expect(login.mot_de_passe_hash_hex).toBe(hash('couture1', SEL));
    expect(login.nouveau_pin_hash_hex).toBe(hash('654321', login.nouveau_sel_hex));
    expect(login.nouveau_mdp_hash_hex).toBe(hash('perso-2026', login.nouveau_sel_hex));
    expect(sessionStorage.getItem(CLE_JETON)).toBe('jeton-1');
  }, 60_000);

  it('shows the offline state and the waiting operations, and "Synchroniser" sends them', async () => {
    const { p, c } = await telephone({ connecte: true });
    await screen.findByRole('heading', { level: 1, name: /^Tableau de bord — / }, ATTENTE);
    p.enLigne = false;
    for (const nom of ['Bintou', 'Chantal'])
      await c.source.ecrire(T, { nom_cliente: nom }, { utilisateur: 'fatou.d', formation: false });
    await waitFor(() => expect(within(bandeau()).getByText('Hors ligne (brouillons locaux actifs)')).toBeTruthy());
    expect(within(bandeau()).getByText('2 opération(s) en attente')).toBeTruthy();
    expect(bandeau().dataset.enLigne).toBe('false');

    p.enLigne = true;
    fireEvent.click(within(bandeau()).getByRole('button', { name: 'Synchroniser' }));
    await waitFor(() => expect(within(bandeau()).getByText('Connecté au Wi-Fi équipe')).toBeTruthy());
    expect(within(bandeau()).queryByText(/opération\(s\) en attente/)).toBeNull();
    expect(p.recus.map((m) => m.record?.nom_cliente)).toEqual(['Bintou', 'Chantal']);
  });

  it('the module screen shows a refusal of the principal and keeps the form; offline it saves as a draft', async () => {
    const { p, c } = await telephone({ connecte: true });
    await screen.findByRole('heading', { level: 1, name: /^Tableau de bord — / }, ATTENTE);
    c.ouvrirModule('module2');
    fireEvent.click(await screen.findByRole('button', { name: 'Ajouter Fiche cliente & mesures' }, ATTENTE));
    saisir(/^Nom cliente/, 'Clarisse');
    saisir(/^Téléphone/, '+242 06 222 22 22');
    saisir(/^Poitrine/, '88 / 68 / 96');
    saisir(/^Épaules/, '38 / 58 / 105');

    p.refus = () => ({ statut: 403, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' });
    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(await screen.findByText('Rôle Lecteur : accès strictement en lecture seule.')).toBeTruthy();
    expect((screen.getByLabelText(/^Nom cliente/) as HTMLInputElement).value).toBe('Clarisse');

    p.refus = () => 'reseau';
    fireEvent.click(screen.getByRole('button', { name: 'Enregistrer' }));
    expect(
      await screen.findByText('Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.'),
    ).toBeTruthy();
    expect(await screen.findByText('2 éléments')).toBeTruthy();
    expect(within(bandeau()).getByText('1 opération(s) en attente')).toBeTruthy();
  });

  it('a revoked session returns to the join screen with the principal’s message; the queue stays for the next sign-in', async () => {
    const { p, c } = await telephone({ connecte: true });
    await screen.findByRole('heading', { level: 1, name: /^Tableau de bord — / }, ATTENTE);
    p.enLigne = false;
    await c.source.ecrire(T, { nom_cliente: 'Diane' }, { utilisateur: 'fatou.d', formation: false });
    p.enLigne = true;
    p.revoque = true;
    fireEvent.click(within(bandeau()).getByRole('button', { name: 'Synchroniser' }));
    expect(await screen.findByRole('heading', { name: "Rejoindre l'équipe" }, ATTENTE)).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('Session révoquée par le Propriétaire.');
    expect(sessionStorage.getItem(CLE_JETON)).toBeNull();
    expect(JSON.parse(localStorage.getItem('korvel-wifi-offline-queue')!)).toHaveLength(1);
  });

  it('a conflict met while editing closes the form, outlives a reload, and is settled field by field once the principal answers', async () => {
    const user = userEvent.setup();
    const premier = await telephone({ connecte: true });
    await screen.findByRole('heading', { level: 1, name: /^Tableau de bord — / }, ATTENTE);
    act(() => premier.c.ouvrirModule('module2'));
    await user.click(await screen.findByRole('button', { name: 'Actions pour Awa' }, ATTENTE));
    await user.click(screen.getByRole('button', { name: "Modifier l'enregistrement" }));
    saisir(/^Code fiche/, 'CLI-001');
    saisir(/^Nom cliente/, 'Awa (ma version)');
    saisir(/^Téléphone/, '+242 06 222 22 22');
    saisir(/^Poitrine/, '88 / 68 / 96');
    saisir(/^Épaules/, '38 / 58 / 105');
    saisir(/^Profil/, 'Dame — Sur mesure');
    saisir(/^Fidélité/, 'Active');
    // Meanwhile the principal's record changed too.
    premier.p.fiches[0] = {
      ...premier.p.fiches[0],
      nom_cliente: 'Awa D.',
      observations: 'Col officier',
      version_enregistrement: 4,
    };
    premier.p.refus = (m) =>
      m.force ? null : { statut: 409, erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.' };
    await user.click(screen.getByRole('button', { name: 'Mettre à jour' }));

    const dialogue = await screen.findByRole('dialog', { name: 'Résolution de conflit de synchronisation' }, ATTENTE);
    expect(screen.queryByLabelText(/^Nom cliente/)).toBeNull();
    expect(within(dialogue).getByText('Fiche cliente & mesures CLI-001 · Awa (ma version)')).toBeTruthy();
    expect(within(dialogue).getByText(/^Fusionné automatiquement : Coupes préférées/).textContent).toContain(
      '(modifié sur l’appareil principal) — Col officier',
    );
    expect(
      within(dialogue)
        .getAllByRole('group')
        .map((g) => g.querySelector('legend')?.textContent),
    ).toEqual(['Nom cliente / Enfant']);
    await user.click(within(dialogue).getByRole('button', { name: 'Reporter' }));
    expect(screen.queryByRole('dialog', { name: 'Résolution de conflit de synchronisation' })).toBeNull();
    expect(screen.getByRole('button', { name: '1 conflit à arbitrer' })).toBeTruthy();

    // The tab is closed and opened again: the conflict waits in the browser.
    arreter();
    cleanup();
    const { p } = await telephone({ connecte: true });
    await user.click(await screen.findByRole('button', { name: '1 conflit à arbitrer' }, ATTENTE));
    const rouvert = screen.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    await user.click(within(rouvert).getAllByRole('radio')[0]);
    p.enLigne = false;
    await user.click(within(rouvert).getByRole('button', { name: 'Enregistrer le résultat' }));
    await waitFor(() =>
      expect(within(rouvert).getByRole('alert').textContent).toBe(
        'Hors ligne\u00a0: votre version n’a pas pu être envoyée à l’appareil maître. Le conflit reste à résoudre au retour du Wi-Fi.',
      ),
    );

    p.enLigne = true;
    await user.click(within(rouvert).getByRole('button', { name: 'Enregistrer le résultat' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: '1 conflit à arbitrer' })).toBeNull());
    expect(p.recus.at(-1)).toMatchObject({
      force: true,
      base_version: 4,
      record: { id: 'k1', nom_cliente: 'Awa (ma version)', telephone: '+242 06 222 22 22', observations: 'Col officier' },
    });
    expect(localStorage.getItem('korvel-wifi-pending-conflicts')).toBe('[]');
  }, 60_000);
});
