import { act, cleanup, fireEvent, render, screen, waitFor as attendreRtl, within } from '@testing-library/react';
import axe from 'axe-core';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { BaseLocale } from '../../core/base-locale';
import { droitsDuRole } from '../../core/roles';
import type { CompteStocke } from '../../core/types-base';
import { baseDeTest } from '../../core/test-outils';
import { lireQr } from '../qr/test-lecture-qr';
import { MESSAGES_EQUIPE } from './equipe';
import { EcranEquipe, TEXTES_EQUIPE, type ActionEquipe, type MessageEquipe } from './ecran-equipe';
import { MESSAGES_INVITATION, type Invitation, type ServeurPourInvitation } from './invitations';
import { lireEquipe, type EtatEquipe } from './stockage-equipe';

const ctx = baseDeTest();
// Two 600 000-iteration derivations per creation can take seconds on a loaded machine.
const waitFor = (f: () => void) => attendreRtl(f, { timeout: 20_000 });

const proprietaire: CompteStocke = { id: 'p', identifiant: 'Nadège', role: 'proprietaire', actif: true, nom_complet: 'Nadège Mbemba' };
const ARRET: ServeurPourInvitation = { actif: false, url_base: '' };
const LAN: ServeurPourInvitation = { actif: true, url_base: 'http://192.168.1.27:47820/' };

interface Banc {
  base: BaseLocale;
  actions: ActionEquipe[];
  serveur: (s: ServeurPourInvitation) => void;
}

/** The screen with the controller's part played by local state, as the workspace will hold it. */
async function monter({ compte = proprietaire, serveurLan = ARRET } = {}): Promise<Banc> {
  const base = ctx.base;
  await base.comptes.add(proprietaire);
  const initial = await lireEquipe(base);
  const actions: ActionEquipe[] = [];
  let changerServeur: (s: ServeurPourInvitation) => void = () => {};
  function Hote() {
    const [etat, setEtat] = useState<EtatEquipe>(initial);
    const [message, setMessage] = useState<MessageEquipe>({ texte: '', erreur: false });
    const [serveur, setServeur] = useState(serveurLan);
    changerServeur = setServeur;
    return (
      <EcranEquipe
        base={base}
        compte={compte}
        droits={droitsDuRole(compte.role)}
        comptes={etat.comptes}
        invitations={etat.invitations}
        telephoneParDefaut="+242 "
        serveurLan={serveur}
        message={message}
        onMessage={setMessage}
        onEquipeModifiee={(e, action) => {
          actions.push(action);
          setEtat(e);
        }}
      />
    );
  }
  // Inside the workspace the screen sits in the main landmark.
  render(
    <main>
      <Hote />
    </main>,
  );
  return { base, actions, serveur: (s) => act(() => changerServeur(s)) };
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const champ = (nom: string) => screen.getByLabelText(nom) as HTMLInputElement;
const taper = (nom: string, valeur: string) => fireEvent.change(champ(nom), { target: { value: valeur } });
const ligneMessage = () => document.querySelector('.ligne-message span')?.textContent ?? '';
const enErreur = () => document.querySelector('.ligne-message')?.classList.contains('ligne-message-erreur');
const ligneDe = (identifiant: string) => screen.getByRole('rowheader', { name: identifiant }).closest('tr') as HTMLElement;

function remplir({ nom = 'Awa Diallo', identifiant = ' Awa.D ', mdp = 'fil à coudre', pin = '02 46 80' } = {}) {
  taper('Nom complet *', nom);
  taper('Identifiant *', identifiant);
  taper('Mot de passe *', mdp);
  // Pasted with spaces, as read out over the phone.
  taper('PIN (6 chiffres) *', pin);
}

async function creer(): Promise<Invitation> {
  remplir();
  fireEvent.click(screen.getByRole('button', { name: TEXTES_EQUIPE.boutonCreation }));
  await waitFor(() => expect(ligneMessage()).toMatch(/^Collaborateur créé/));
  return (await lireEquipe(ctx.base)).invitations[0] as Invitation;
}

describe('EcranEquipe — creation', () => {
  it('opens with the defaults and keeps only digits in the PIN field', async () => {
    await monter();
    expect((screen.getByLabelText('Rôle') as HTMLSelectElement).value).toBe('operateur');
    expect([...(screen.getByLabelText('Rôle') as HTMLSelectElement).options].map((o) => o.text)).toEqual([
      'Gestionnaire (écriture + suppression + audit)',
      'Opérateur (saisie, sans suppression)',
      'Lecteur (consultation seule)',
    ]);
    expect(champ('N° WhatsApp').value).toBe('+242 ');
    expect(champ('N° WhatsApp').type).toBe('tel');
    expect(champ('Nom Wi-Fi').value).toBe('Wi-Fi Équipe');
    expect(champ('Mot de passe *').type).toBe('password');
    expect(champ('Mot de passe *').placeholder).toBe('6 caractères min.');
    taper('PIN (6 chiffres) *', '12 34 56 78');
    expect(champ('PIN (6 chiffres) *').value).toBe('123456');
    expect(champ('PIN (6 chiffres) *').type).toBe('password');
  });

  it('creates the collaborator, shows the invitation block and empties the secret fields only', async () => {
    const banc = await monter();
    taper('N° WhatsApp', '+242 06 123 45 67');
    fireEvent.change(screen.getByLabelText('Rôle'), { target: { value: 'gestionnaire' } });
    const invitation = await creer();

    expect(ligneMessage()).toBe(`Collaborateur créé (premier accès protégé). Invitation ${invitation.code} valable 15 minutes prête.`);
    expect(banc.actions).toEqual(['creation']);
    expect(['Nom complet *', 'Identifiant *', 'Mot de passe *', 'PIN (6 chiffres) *'].map((n) => champ(n).value)).toEqual(['', '', '', '']);
    expect((screen.getByLabelText('Rôle') as HTMLSelectElement).value).toBe('gestionnaire');
    expect(champ('N° WhatsApp').value).toBe('+242 06 123 45 67');

    const bloc = screen.getByRole('region', { name: `Code d'invitation 15 minutes : ${invitation.code}` });
    const lien = `${location.origin}/rejoindre-equipe?invite=${invitation.code}`;
    expect(within(bloc).getByText(`${location.origin}/rejoindre-equipe?invite=${invitation.code}`).tagName).toBe('CODE');
    const message = within(bloc).getByLabelText("Message d'invitation").textContent!;
    expect(message.split('\n')).toContain('Bonjour *Awa Diallo*,');
    expect(message).toContain("Connectez votre appareil à Wi-Fi Équipe. L'appareil maître");
    expect(message).toContain('demandez-en une nouvelle à Nadège Mbemba.');
    await waitFor(() => expect(document.activeElement).toBe(bloc));

    const qr = within(bloc).getByRole('img', { name: `QR Code invitation ${invitation.code}` }) as HTMLImageElement;
    expect([qr.width, qr.height]).toEqual([176, 176]);
    expect(within(bloc).getByText('Scanner pour rejoindre')).toBeTruthy();
    expect(new TextDecoder().decode(Uint8Array.from(lireQr(qr.src)!.octets))).toBe(lien);
    expect(decodeURIComponent(qr.src)).toContain('width="200" height="200"');

    const ligne = ligneDe('awa.d');
    expect(within(ligne).getByText('À personnaliser')).toBeTruthy();
    expect(within(ligne).getByText('Actif')).toBeTruthy();
    expect(within(ligne).getByText('Gestionnaire')).toBeTruthy();
  });

  it('shows a refusal in the message line and keeps what was typed', async () => {
    const banc = await monter();
    remplir({ identifiant: 'NADÈGE' });
    fireEvent.click(screen.getByRole('button', { name: TEXTES_EQUIPE.boutonCreation }));
    await waitFor(() => expect(ligneMessage()).toBe(MESSAGES_EQUIPE.identifiantExistant));
    expect(enErreur()).toBe(true);
    expect(champ('Nom complet *').value).toBe('Awa Diallo');
    expect(await banc.base.comptes.count()).toBe(1);
    expect(screen.queryByRole('img')).toBeNull();
  });

  it('says so when the store refuses the write, keeping the form and showing no invitation', async () => {
    const banc = await monter();
    vi.spyOn(banc.base.journal, 'add').mockRejectedValueOnce(new DOMException('plein', 'QuotaExceededError'));
    remplir();
    fireEvent.click(screen.getByRole('button', { name: TEXTES_EQUIPE.boutonCreation }));
    await waitFor(() => expect(ligneMessage()).toBe(MESSAGES_EQUIPE.echecCreation));
    expect(enErreur()).toBe(true);
    expect(champ('Identifiant *').value).toBe(' Awa.D ');
    expect(champ('PIN (6 chiffres) *').value).toBe('024680');
    expect(await banc.base.comptes.count()).toBe(1);
    expect(screen.queryByRole('img')).toBeNull();
    expect(banc.actions).toEqual([]);
  });
});

describe('EcranEquipe — handing over the invitation', () => {
  it('copies the link and the message, or selects them when the clipboard is refused', async () => {
    await monter();
    const invitation = await creer();
    const ecrire = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: ecrire } });

    fireEvent.click(screen.getByRole('button', { name: 'Copier le lien' }));
    await waitFor(() => expect(ligneMessage()).toBe(TEXTES_EQUIPE.lienCopie));
    expect(ecrire).toHaveBeenLastCalledWith(invitation.lien_local);
    fireEvent.click(screen.getByRole('button', { name: "Copier l'invitation" }));
    await waitFor(() => expect(ligneMessage()).toBe(TEXTES_EQUIPE.messageCopie));
    expect(ecrire.mock.lastCall?.[0]).toBe(screen.getByLabelText("Message d'invitation").textContent);

    ecrire.mockRejectedValue(new DOMException('refusé', 'NotAllowedError'));
    fireEvent.click(screen.getByRole('button', { name: 'Copier le lien' }));
    await waitFor(() => expect(ligneMessage()).toBe(TEXTES_EQUIPE.lienNonCopie));
    expect(enErreur()).toBe(true);
    expect(window.getSelection()?.toString()).toBe(invitation.lien_local);

    // A page without a secure context has no clipboard object at all.
    vi.stubGlobal('navigator', { ...navigator, clipboard: undefined });
    fireEvent.click(screen.getByRole('button', { name: "Copier l'invitation" }));
    await waitFor(() => expect(ligneMessage()).toBe(TEXTES_EQUIPE.messageNonCopie));
    expect(window.getSelection()?.toString()).toBe(screen.getByLabelText("Message d'invitation").textContent);
  });

  it.each([
    ['a full number', '+242 06 123 45 67', 'https://wa.me/242061234567?text='],
    ['only the dialling code', '+242 ', 'https://wa.me/?text='],
  ])('sends the message on WhatsApp to %s', async (_cas, numero, debut) => {
    await monter();
    taper('N° WhatsApp', numero);
    await creer();
    const ouvrir = vi.spyOn(window, 'open').mockReturnValue(null);
    fireEvent.click(screen.getByRole('button', { name: 'Envoyer sur WhatsApp' }));
    await waitFor(() => expect(ouvrir).toHaveBeenCalledTimes(1));
    const url = ouvrir.mock.calls[0][0] as string;
    expect(url.startsWith(debut)).toBe(true);
    expect(decodeURIComponent(url.slice(debut.length))).toBe(screen.getByLabelText("Message d'invitation").textContent);
  });

  it('rebuilds the displayed link on the LAN address when sharing starts, keeping the stored one', async () => {
    const banc = await monter();
    const invitation = await creer();
    banc.serveur(LAN);
    const nouveau = `http://192.168.1.27:47820/rejoindre-equipe?invite=${invitation.code}`;
    expect(screen.getByText(nouveau)).toBeTruthy();
    expect(screen.getByLabelText("Message d'invitation").textContent).toContain(`\n${nouveau}\n`);
    const qr = screen.getByRole('img', { name: `QR Code invitation ${invitation.code}` }) as HTMLImageElement;
    expect(new TextDecoder().decode(Uint8Array.from(lireQr(qr.src)!.octets))).toBe(nouveau);
    expect(((await lireEquipe(banc.base)).invitations[0] as Invitation).lien_local).toBe(invitation.lien_local);
  });
});

describe('EcranEquipe — code check and accounts table', () => {
  it('validates a pasted code once, then says it was already used', async () => {
    await monter();
    const { code } = await creer();
    const champCode = screen.getByPlaceholderText('Code à 6 chiffres') as HTMLInputElement;
    fireEvent.change(champCode, { target: { value: `${code.slice(0, 3)} ${code.slice(3)}` } });
    expect(champCode.value).toBe(code);
    fireEvent.click(screen.getByRole('button', { name: "Valider l'invitation" }));
    await waitFor(() => expect(ligneMessage()).toBe(`Invitation ${code} vérifiée et validée pour Awa Diallo (awa.d). Ce collaborateur peut se connecter.`));
    expect(champCode.value).toBe('');

    fireEvent.change(champCode, { target: { value: code } });
    fireEvent.submit(champCode.closest('form')!);
    await waitFor(() => expect(ligneMessage()).toBe(MESSAGES_INVITATION.dejaUtilisee));
    expect(enErreur()).toBe(true);
  });

  it('gives the owner no action, and a revoked collaborator only "Réactiver", focus kept on it', async () => {
    const banc = await monter();
    await creer();
    const maitre = ligneDe('Nadège');
    expect(within(maitre).queryAllByRole('button')).toHaveLength(0);
    expect(within(maitre).getByText('Maître')).toBeTruthy();
    expect(within(maitre).getByText('—')).toBeTruthy();

    let ligne = ligneDe('awa.d');
    expect(within(ligne).getAllByRole('button').map((b) => b.textContent)).toEqual(['Inviter (15 min) awa.d', 'Révoquer awa.d']);
    const bouton = within(ligne).getByRole('button', { name: 'Révoquer awa.d' });
    bouton.focus();
    fireEvent.click(bouton);
    await waitFor(() => expect(ligneMessage()).toBe('Accès de awa.d révoqué immédiatement.'));
    ligne = ligneDe('awa.d');
    expect(within(ligne).getAllByRole('button').map((b) => b.textContent)).toEqual(['Réactiver awa.d']);
    expect(within(ligne).getByText('Révoqué')).toBeTruthy();
    expect(document.activeElement).toBe(within(ligne).getByRole('button', { name: 'Réactiver awa.d' }));

    fireEvent.click(within(ligne).getByRole('button', { name: 'Réactiver awa.d' }));
    await waitFor(() => expect(ligneMessage()).toBe('Compte awa.d réactivé.'));
    expect(banc.actions).toEqual(['creation', 'activation', 'activation']);
  });

  it('re-invites from the row and shows the new invitation', async () => {
    const banc = await monter();
    const premiere = await creer();
    fireEvent.click(within(ligneDe('awa.d')).getByRole('button', { name: 'Inviter (15 min) awa.d' }));
    await waitFor(() => expect(ligneMessage()).toMatch(/^Nouvelle invitation 15 minutes générée pour Awa Diallo : code \d{6}\.$/));
    const [nouvelle, ancienne] = (await lireEquipe(banc.base)).invitations as Invitation[];
    expect(ancienne).toEqual(premiere);
    expect(screen.getByRole('img', { name: `QR Code invitation ${nouvelle.code}` })).toBeTruthy();
    expect(banc.actions).toEqual(['creation', 'reinvitation']);
  });

  it('has no accessibility violation with an invitation displayed', async () => {
    await monter();
    await creer();
    // Colours need a layout engine; jsdom has none.
    const r = await axe.run(document.body, { rules: { 'color-contrast': { enabled: false } } });
    expect(r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)).toEqual([]);
  });

  it.each(['gestionnaire', 'operateur', 'lecteur'])('shows a %s nothing but the refusal', async (role) => {
    await monter({ compte: { id: 'g', identifiant: 'gest', role, actif: true } });
    expect(screen.getByRole('alert').textContent).toBe(MESSAGES_EQUIPE.droitRefuse);
    expect(screen.queryByRole('form')).toBeNull();
    expect(screen.queryByRole('table')).toBeNull();
  });
});
