import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { baseDeTest } from '../../core/test-outils';
import { ecrireStructure, STRUCTURE_DEFAUT } from '../../core/structure';
import type { CompteStocke } from '../../core/types-base';
import { ATTENTE, rendreurApplication } from '../test-application';
import { Controleur } from './controleur';

const ctx = baseDeTest();
const rendreApplication = rendreurApplication(ctx);
vi.setConfig({ testTimeout: 30_000 });

const binta: CompteStocke = {
  id: 'b',
  identifiant: 'binta',
  nom_complet: 'Binta Kaya',
  role: 'operateur',
  actif: true,
  premier_acces: true,
};

describe('écran Équipe dans l’application', () => {
  it('s’ouvre depuis la barre latérale ; une révocation atteint aussitôt l’écran de verrouillage', async () => {
    await ctx.base.comptes.put(binta);
    await ecrireStructure(ctx.base, { ...STRUCTURE_DEFAUT, paysCode: 'SN' });
    const c = await rendreApplication('proprietaire');
    fireEvent.click(
      within(screen.getByRole('navigation', { name: 'Navigation principale' })).getByRole('button', { name: 'Équipe' }),
    );
    await screen.findByRole('heading', { level: 1, name: 'Équipe & Wi-Fi local' });
    // The telephone field starts from the organisation's dialling code.
    expect((screen.getByLabelText('N° WhatsApp') as HTMLInputElement).value).toBe('+221 ');

    fireEvent.click(await screen.findByRole('button', { name: 'Révoquer binta' }));
    await screen.findByText('Accès de binta révoqué immédiatement.', undefined, ATTENTE);
    expect(c.etat.comptes.find((x) => x.id === 'b')?.actif).toBe(false);
    expect(c.etat.messageEquipe).toEqual({ texte: 'Accès de binta révoqué immédiatement.', erreur: false });

    act(() => c.verrouiller());
    fireEvent.change(screen.getByLabelText('Compte *'), { target: { value: 'binta' } });
    fireEvent.change(screen.getByLabelText('Code PIN (6 chiffres) *'), { target: { value: '123456' } });
    fireEvent.click(screen.getByRole('button', { name: "Déverrouiller l'application" }));
    await screen.findByText('Ce compte a été révoqué par le Propriétaire.');
  });

  it('rouvrir l’écran relit les comptes et les invitations écrits entre-temps', async () => {
    const c = await rendreApplication('proprietaire');
    const invitation = { code: '004211', collaborateur_id: 'b', identifiant: 'binta', statut: 'active' };
    await ctx.base.comptes.put(binta);
    await ctx.base.meta.put({ cle: 'invitations_equipe', valeur: [invitation] });
    act(() => c.ouvrirEcran('equipe'));
    await waitFor(() => expect(c.etat.comptes.map((x) => x.id)).toEqual(['a', 'b']));
    expect(c.etat.invitations).toEqual([invitation]);
    expect(screen.getByRole('rowheader', { name: 'binta' })).toBeTruthy();
  });

  it.each([
    ['une liste', [{ code: '123456' }], [{ code: '123456' }]],
    ['une valeur illisible', { code: '123456' }, []],
  ])('au démarrage, les invitations stockées sous forme de %s donnent %j', async (_nom, stockee, attendue) => {
    await ctx.base.meta.put({ cle: 'invitations_equipe', valeur: stockee });
    const c = new Controleur(ctx.base, { ouvrirSession: () => undefined, verrouillerSession: () => undefined });
    await c.demarrer(null);
    expect(c.etat.invitations).toEqual(attendue);
  });

  it.each([
    ['gestionnaire', 'parametres', 'Ville signature'],
    ['gestionnaire', 'equipe', 'Nom complet *'],
    ['operateur', 'journal', null],
  ] as const)('un %s ne voit rien de « %s », même placé là sans passer par la navigation', async (role, ecran, champ) => {
    const c = await rendreApplication(role);
    act(() => c.magasin.modifier({ ecran }));
    expect(screen.queryByRole('heading', { level: 1, name: /Paramètres|Équipe|Journal/ })).toBeNull();
    if (champ) expect(screen.queryByLabelText(champ)).toBeNull();
    expect(screen.queryByRole('button', { name: "Vérifier l'intégrité SHA-256" })).toBeNull();
  });
});
