import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  AssistantDemarrage,
  BROUILLON_INITIAL,
  CLE_BROUILLON_ASSISTANT,
  MESSAGE_CREATION_ECHEC,
  construireStructure,
} from './assistant-demarrage';
import { STRUCTURE_DEFAUT } from '../core/structure';

const taper = (libelle: string, valeur: string) =>
  fireEvent.change(screen.getByLabelText(libelle), { target: { value: valeur } });
const creer = () => fireEvent.click(screen.getByRole('button', { name: 'Créer le compte et démarrer' }));
const brouillon = () => JSON.parse(localStorage.getItem(CLE_BROUILLON_ASSISTANT) ?? 'null');
const PIN = 'Code PIN personnel (6 chiffres) *';

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe('construireStructure', () => {
  const champs = { ...BROUILLON_INITIAL };

  it('builds the defaults from the initial values', () => {
    // The initial form proposes its own title for the signatory.
    expect(construireStructure(champs)).toEqual({ ...STRUCTURE_DEFAUT, signataireFonction: 'Le Directeur' });
  });

  it.each([
    [{ signataireFonction: '  ' }, { signataireFonction: 'Le Responsable' }],
    [{ villeSignature: '' }, { villeSignature: 'Brazzaville' }],
    [{ nomOrganisme: ' Atelier Grâce ', signataireNom: ' Awa ' }, { nomOrganisme: 'Atelier Grâce', signataireNom: 'Awa' }],
    [{ paysCode: 'CD' }, { devise: 'CDF', mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)' }],
    [{ paysCode: 'SN' }, { devise: 'FCFA', mentionsDroite: 'Sénégal\nDevise : FCFA (XOF)' }],
  ])('%j gives %j', (saisie, attendu) => {
    expect(construireStructure({ ...champs, ...saisie })).toMatchObject(attendu);
  });
});

describe('AssistantDemarrage', () => {
  it('creates from step 1 with the defaults, then removes the draft', async () => {
    const onTerminer = vi.fn().mockResolvedValue(undefined);
    render(<AssistantDemarrage onTerminer={onTerminer} />);
    expect(screen.getByText("Initialisation de l'appareil maître")).toBeTruthy();
    expect((screen.getByLabelText('Identifiant du Propriétaire *') as HTMLInputElement).value).toBe('proprietaire');
    const pays = screen.getByLabelText('Pays et devise (CFA / RDC hors ligne) *') as HTMLSelectElement;
    expect(pays.value).toBe('CG');
    expect(pays.options[0].text).toBe('Cameroun (+237 — FCFA)');

    taper('Identifiant du Propriétaire *', '  Nadège ');
    taper(PIN, '0a12 345');
    expect((screen.getByLabelText(PIN) as HTMLInputElement).value).toBe('012345');
    expect(brouillon()).toMatchObject({ identifiant: '  Nadège ' });
    expect(localStorage.getItem(CLE_BROUILLON_ASSISTANT)).not.toContain('012345');

    creer();
    await waitFor(() => expect(localStorage.getItem(CLE_BROUILLON_ASSISTANT)).toBeNull());
    expect(onTerminer).toHaveBeenCalledExactlyOnceWith({
      identifiant: 'Nadège',
      pin: '012345',
      structure: construireStructure(BROUILLON_INITIAL),
    });
  });

  it.each([
    ['   ', '123456', "L'identifiant Propriétaire est obligatoire."],
    ['', '12345', "L'identifiant Propriétaire est obligatoire."],
    ['patronne', '12345', 'Le code PIN doit comporter exactement 6 chiffres.'],
  ])('refuses identifier %j with PIN %j', (identifiant, pin, message) => {
    const onTerminer = vi.fn();
    render(<AssistantDemarrage onTerminer={onTerminer} />);
    taper('Identifiant du Propriétaire *', identifiant);
    taper(PIN, pin);
    fireEvent.submit(screen.getByLabelText(PIN).closest('form')!);
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(onTerminer).not.toHaveBeenCalled();
  });

  it('reopens at the drafted step with the drafted values and an empty PIN', async () => {
    localStorage.setItem(
      CLE_BROUILLON_ASSISTANT,
      JSON.stringify({ etape: 2, identifiant: 'awa', nomOrganisme: 'Atelier Awa', paysCode: 'CD', villeSignature: 7 }),
    );
    const onTerminer = vi.fn().mockResolvedValue(undefined);
    render(<AssistantDemarrage onTerminer={onTerminer} />);
    expect((screen.getByLabelText('Nom de votre structure') as HTMLInputElement).value).toBe('Atelier Awa');
    // A member of the wrong type keeps its initial value.
    expect((screen.getByLabelText('Ville de signature') as HTMLInputElement).value).toBe('Brazzaville');
    taper('Fonction du signataire', '');

    // Submitting from step 2 without the PIN brings step 1 back with the PIN field focused.
    creer();
    expect(screen.getByRole('alert').textContent).toBe('Le code PIN doit comporter exactement 6 chiffres.');
    expect(document.activeElement).toBe(screen.getByLabelText(PIN));
    expect((screen.getByLabelText(PIN) as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('Pays et devise (CFA / RDC hors ligne) *') as HTMLSelectElement).value).toBe('CD');

    taper(PIN, '654321');
    fireEvent.click(screen.getByRole('button', { name: 'Configurer ma structure' }));
    expect(brouillon().etape).toBe(2);
    fireEvent.click(screen.getByRole('button', { name: 'Précédent' }));
    expect(brouillon().etape).toBe(1);
    // Enter in the country list submits like the button.
    fireEvent.keyDown(screen.getByLabelText('Pays et devise (CFA / RDC hors ligne) *'), { key: 'Enter' });
    await waitFor(() => expect(onTerminer).toHaveBeenCalledTimes(1));
    expect(onTerminer.mock.calls[0][0]).toMatchObject({
      identifiant: 'awa',
      pin: '654321',
      structure: { nomOrganisme: 'Atelier Awa', devise: 'CDF', signataireFonction: 'Le Responsable' },
    });
  });

  it.each([
    ['a returned message', () => Promise.resolve('Espace disque insuffisant.'), 'Espace disque insuffisant.'],
    ['a storage failure', () => Promise.reject(new Error('QuotaExceededError')), MESSAGE_CREATION_ECHEC],
  ])('keeps the draft and shows %s', async (_cas, resultat, message) => {
    render(<AssistantDemarrage onTerminer={vi.fn(resultat)} />);
    taper(PIN, '123456');
    creer();
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe(message));
    expect(brouillon()).toMatchObject({ identifiant: 'proprietaire', etape: 1 });
    expect((screen.getByRole('button', { name: 'Créer le compte et démarrer' }) as HTMLButtonElement).disabled).toBe(false);
  });
});
