import { cleanup, fireEvent, render, screen, waitFor as attendreRtl } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { CompteStocke } from '../core/types-base';
import { EcranVerrouillage, MESSAGES_DEVERROUILLAGE as M } from './ecran-verrouillage';
import { hacherSecret } from './identifiants';
import { attenteApres, attenteRestante, CLE_TENTATIVES_PIN, ATTENTE_MAX_MS } from './tentatives-pin';

const SEL = '0123456789abcdef0123456789abcdef';
let proprietaire: CompteStocke;
let awa: CompteStocke;
let revoque: CompteStocke;

const compte = async (id: string, identifiant: string, pin: string, actif = true, nom = ''): Promise<CompteStocke> => ({
  id,
  identifiant,
  nom_complet: nom || identifiant,
  role: id === 'p' ? 'proprietaire' : 'operateur',
  actif,
  sel_hex: SEL,
  pin_hash_hex: await hacherSecret(pin, SEL),
});

beforeAll(async () => {
  proprietaire = await compte('p', 'Nadège', '011111', true, 'Nadège Mbemba');
  awa = await compte('a', 'awa', '222222', true, 'Awa Diallo');
  revoque = await compte('r', 'bintou', '333333', false);
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});
// A 600 000-iteration check can take seconds on a loaded machine.
const waitFor = (f: () => void) => attendreRtl(f, { timeout: 20_000 });

const champCompte = () => screen.getByLabelText('Compte *') as HTMLInputElement | HTMLSelectElement;
const champPin = () => screen.getByLabelText('Code PIN (6 chiffres) *') as HTMLInputElement;
const bouton = () => screen.getByRole('button', { name: /Déverrouiller l'application|Vérification/ });
const taper = (el: HTMLElement, valeur: string) => fireEvent.change(el, { target: { value: valeur } });
const erreur = () => screen.getByRole('alert').textContent;

describe('EcranVerrouillage', () => {
  it('offers a list of the active accounts only when more than one is active', () => {
    render(<EcranVerrouillage comptes={[revoque, proprietaire, awa]} raison="" onConnecte={vi.fn()} />);
    const liste = champCompte() as HTMLSelectElement;
    expect(liste.tagName).toBe('SELECT');
    expect([...liste.options].map((o) => [o.value, o.text])).toEqual([
      ['Nadège', 'Nadège Mbemba (Nadège)'],
      ['awa', 'Awa Diallo (awa)'],
    ]);
    expect(liste.value).toBe('Nadège');
    expect(screen.getByText('Session verrouillée — Déverrouillage local par PIN')).toBeTruthy();
  });

  it('uses a text field prefilled with the only active account, and shows the reason', () => {
    render(<EcranVerrouillage comptes={[revoque, proprietaire]} raison="Session verrouillée manuellement." onConnecte={vi.fn()} />);
    expect(champCompte().tagName).toBe('INPUT');
    expect(champCompte().value).toBe('Nadège');
    expect(screen.getByText('Session verrouillée manuellement.')).toBeTruthy();
  });

  it('keeps digits only in the PIN field, at most six, with the dots and status', () => {
    render(<EcranVerrouillage comptes={[proprietaire]} raison="" onConnecte={vi.fn()} />);
    expect(champPin().placeholder).toBe('••••••');
    expect(screen.getByText('Saisissez vos 6 chiffres')).toBeTruthy();
    taper(champPin(), '1a2 3');
    expect(champPin().value).toBe('123');
    expect(screen.getByText('3 / 6 chiffres saisis')).toBeTruthy();
    expect(document.querySelectorAll('.pin-point-plein')).toHaveLength(3);
    taper(champPin(), '12345678');
    expect(champPin().value).toBe('123456');
    expect(screen.getByText('PIN complet — prêt à déverrouiller')).toBeTruthy();
  });

  it.each([
    ['  ', '011111', M.identifiantVide],
    ['Nadège', '01111', M.pinIncomplet],
    ['inconnue', '011111', M.introuvable],
    ['BINTOU', '333333', M.revoque],
  ])('refuses account %j with PIN %j before any check', (identifiant, pin, message) => {
    const onConnecte = vi.fn();
    render(<EcranVerrouillage comptes={[proprietaire, revoque]} raison="" onConnecte={onConnecte} />);
    taper(champCompte(), identifiant);
    taper(champPin(), pin);
    fireEvent.click(bouton());
    expect(erreur()).toBe(message);
    expect(onConnecte).not.toHaveBeenCalled();
    // Typing clears the error line.
    taper(champPin(), '1');
    expect(erreur()).toBe('');
  });

  it('matches the identifier without regard to case and spaces', async () => {
    const onConnecte = vi.fn();
    render(<EcranVerrouillage comptes={[proprietaire, revoque]} raison="" onConnecte={onConnecte} />);
    taper(champCompte(), '  NADÈGE ');
    taper(champPin(), '011111');
    fireEvent.submit(champPin().form!);
    expect(bouton().textContent).toBe('Vérification...');
    expect((bouton() as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('Vérification sécurisée…')).toBeTruthy();
    await waitFor(() => expect(onConnecte).toHaveBeenCalledExactlyOnceWith(proprietaire));
  });

  it('empties the PIN after a wrong one, keeps the account and allows retrying within the free tries', async () => {
    const onConnecte = vi.fn();
    render(<EcranVerrouillage comptes={[proprietaire, awa]} raison="" onConnecte={onConnecte} />);
    taper(champCompte(), 'awa');
    for (const faux of ['111111', '222221']) {
      taper(champPin(), faux);
      fireEvent.click(bouton());
      await waitFor(() => expect(erreur()).toBe(M.pinIncorrect));
      expect(champPin().value).toBe('');
      expect(champCompte().value).toBe('awa');
      expect((bouton() as HTMLButtonElement).disabled).toBe(false);
    }
    taper(champPin(), '222222');
    fireEvent.click(bouton());
    await waitFor(() => expect(onConnecte).toHaveBeenCalledExactlyOnceWith(awa));
  });

  it('says so when the stored account cannot be checked', async () => {
    const abime = { ...proprietaire, sel_hex: 'pas-un-sel' };
    render(<EcranVerrouillage comptes={[abime]} raison="" onConnecte={vi.fn()} />);
    taper(champPin(), '011111');
    fireEvent.click(bouton());
    await waitFor(() => expect(erreur()).toBe(M.verificationImpossible));
  });

  it('after five wrong PINs in a row, waits, counts down, keeps the wait across a restart and journals each one', async () => {
    localStorage.setItem(CLE_TENTATIVES_PIN, JSON.stringify({ echecs: 4, bloqueJusqua: 0 }));
    let t = Date.UTC(2026, 11, 14, 9, 0, 0);
    const onEchec = vi.fn();
    const onConnecte = vi.fn();
    const props = { comptes: [awa], raison: '', onConnecte, onEchec, horloge: () => t };
    const { unmount } = render(<EcranVerrouillage {...props} />);
    taper(champPin(), '999999');
    fireEvent.submit(champPin().form!);
    await waitFor(() => expect(erreur()).toBe('Trop de codes PIN incorrects. Réessayez dans 30 s.'));
    expect(onEchec).toHaveBeenCalledExactlyOnceWith(awa, 5);
    expect(champPin().disabled).toBe(true);
    expect((bouton() as HTMLButtonElement).disabled).toBe(true);

    // The window closed and opened again 10 s later: still waiting, the time goes on from where it was.
    unmount();
    t += 10_000;
    render(<EcranVerrouillage {...props} />);
    expect(erreur()).toBe('Trop de codes PIN incorrects. Réessayez dans 20 s.');
    // A submit forced through (Enter in a field) checks nothing.
    fireEvent.submit(champPin().form!);
    expect(onEchec).toHaveBeenCalledTimes(1);

    t += 20_000;
    await waitFor(() => expect(champPin().disabled).toBe(false));
    taper(champPin(), '222222');
    fireEvent.submit(champPin().form!);
    await waitFor(() => expect(onConnecte).toHaveBeenCalledExactlyOnceWith(awa));
    expect(localStorage.getItem(CLE_TENTATIVES_PIN)).toBeNull();
  });

  it.each([
    [4, 0],
    [5, 30_000],
    [6, 60_000],
    [9, 480_000],
    [10, ATTENTE_MAX_MS],
    [80, ATTENTE_MAX_MS],
  ])('after %i wrong PINs the wait is %i ms', (echecs, attente) => {
    expect(attenteApres(echecs)).toBe(attente);
  });

  it('a clock set back never makes the wait longer than the longest', () => {
    expect(attenteRestante({ echecs: 9, bloqueJusqua: Date.UTC(2030, 0, 1) }, Date.UTC(2026, 0, 1))).toBe(ATTENTE_MAX_MS);
  });
});
