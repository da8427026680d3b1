import { describe, expect, it, vi } from 'vitest';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { baseDeTest } from '../../core/test-outils';
import { ATTENTE, rendreurApplication } from '../test-application';
import type { CompteStocke } from '../../core/types-base';
import { Controleur, EVENEMENT_RETOUR, EVENEMENT_RETOUR_MODULE } from './controleur';
import { RAISON_PIN } from './demarrage';
import { quelEcran } from './etat';
import { LIMITE_HISTORIQUE, emplacementPrecedent, empiler, type Emplacement } from './navigation';

const ctx = baseDeTest();
const rendreApplication = rendreurApplication(ctx);
vi.setConfig({ testTimeout: 30_000 });

const compte = (id: string, role: string, actif = true): CompteStocke => ({
  id,
  identifiant: `id-${id}`,
  nom_complet: `Nom ${id}`,
  role,
  actif,
});

async function controleurDemarre(comptes: CompteStocke[], uid: string | null) {
  await ctx.base.comptes.bulkPut(comptes);
  const c = new Controleur(ctx.base, { ouvrirSession: () => undefined, verrouillerSession: () => undefined });
  await c.demarrer(uid);
  return c;
}

describe('décision de démarrage', () => {
  it.each([
    ['clé valide', [compte('a', 'proprietaire'), compte('b', 'operateur')], 'b', 'b', false, '', 'espace'],
    ['compte révoqué', [compte('a', 'proprietaire'), compte('b', 'operateur', false)], 'b', 'a', true, RAISON_PIN, 'verrouillage'],
    ['clé absente', [compte('a', 'proprietaire')], null, 'a', true, RAISON_PIN, 'verrouillage'],
    ['clé inconnue', [compte('a', 'proprietaire')], 'zzz', 'a', true, RAISON_PIN, 'verrouillage'],
    ['aucun compte, clé présente', [], 'a', null, false, '', 'assistant'],
  ])('%s', async (_nom, comptes, uid, attenduId, verrouille, raison, vue) => {
    const c = await controleurDemarre(comptes, uid);
    expect(c.etat.compte?.id ?? null).toBe(attenduId);
    expect(c.etat.verrouille).toBe(verrouille);
    expect(c.etat.raisonVerrou).toBe(raison);
    expect(quelEcran(c.etat)).toBe(vue);
    expect(c.etat.ecran).toBe('accueil');
  });

  it('applique le thème du compte qui ouvre la session', async () => {
    localStorage.setItem('korvel-theme-b', 'sombre');
    const c = await controleurDemarre([compte('a', 'proprietaire'), compte('b', 'gestionnaire')], 'a');
    expect(document.documentElement.dataset.theme).toBe('clair');
    c.ouvrirSession(c.etat.comptes[1]);
    expect(c.etat.theme).toBe('sombre');
    expect(document.documentElement.dataset.theme).toBe('sombre');
  });
});

describe('historique', () => {
  const lieu = (n: number): Emplacement => ({ ecran: 'module', moduleId: `m${n}` });

  it('ne pousse pas le lieu déjà affiché et garde les 40 plus récents', () => {
    expect(empiler([lieu(1)], lieu(2), { ecran: 'module', moduleId: 'm2', sousRubrique: '' })).toEqual([lieu(1)]);
    let pile: Emplacement[] = [];
    for (let i = 0; i < LIMITE_HISTORIQUE + 1; i++) pile = empiler(pile, lieu(i), { ecran: 'accueil' });
    expect(pile).toHaveLength(LIMITE_HISTORIQUE);
    expect(pile[0]).toEqual(lieu(1));
    expect(pile.at(-1)).toEqual(lieu(LIMITE_HISTORIQUE));
  });

  it.each([
    ['sommet de la pile', [lieu(1), lieu(2)], lieu(3), lieu(2)],
    ['parent d’une sous-rubrique', [], { ecran: 'aide', sousRubrique: 'x' } as Emplacement, { ecran: 'aide' }],
    ['accueil par défaut', [], { ecran: 'journal' } as Emplacement, { ecran: 'accueil' }],
  ])('précédent : %s', (_n, pile, courant, attendu) => {
    expect(emplacementPrecedent(pile, courant)?.cible).toEqual(attendu);
  });

  it('navigue, revient, et ne fait rien sur l’accueil sans historique', async () => {
    const c = await controleurDemarre([compte('a', 'proprietaire')], 'a');
    const retour = () => c.traiterRetour();
    window.addEventListener(EVENEMENT_RETOUR, retour);
    try {
      c.allerEnArriere();
      expect(c.etat.ecran).toBe('accueil');
      c.ouvrirModule('module2');
      c.ouvrirModule('module2');
      c.ouvrirEcran('journal');
      expect(c.etat.historique).toEqual([{ ecran: 'accueil' }, { ecran: 'module', moduleId: 'module2' }]);
      c.allerEnArriere();
      expect([c.etat.ecran, c.etat.moduleId]).toEqual(['module', 'module2']);

      // A module screen showing a record sheet cancels the event and closes it itself.
      const ficheOuverte = (e: Event) => e.preventDefault();
      window.addEventListener(EVENEMENT_RETOUR_MODULE, ficheOuverte);
      c.allerEnArriere();
      window.removeEventListener(EVENEMENT_RETOUR_MODULE, ficheOuverte);
      expect(c.etat.ecran).toBe('module');

      // An open drawer closes before anything else.
      c.basculerTiroirModules();
      c.allerEnArriere();
      expect([c.etat.tiroirModules, c.etat.ecran]).toEqual([false, 'module']);

      c.allerEnArriere();
      expect(c.etat.ecran).toBe('accueil');
      c.allerEnArriere();
      expect([c.etat.ecran, c.etat.historique]).toEqual(['accueil', []]);
    } finally {
      window.removeEventListener(EVENEMENT_RETOUR, retour);
    }
  });
});

describe('retour avec l’écran de module réel', () => {
  it('depuis une fiche ouverte revient à la liste, puis au tableau de bord', async () => {
    await ctx.base.genererExemples('awa');
    const c = await rendreApplication('proprietaire');
    fireEvent.click(within(screen.getByRole('navigation', { name: 'Navigation principale' })).getAllByRole('button')[1]);
    const [ouvrir] = await screen.findAllByRole('button', { name: /^Ouvrir / }, ATTENTE);
    fireEvent.click(ouvrir);
    await waitFor(() => expect(c.etat.sousVue).toBe('fiche'), ATTENTE);
    act(() => c.allerEnArriere());
    await waitFor(() => expect(c.etat.sousVue).toBe('liste'), ATTENTE);
    expect([c.etat.ecran, c.etat.moduleId]).toEqual(['module', 'module1']);
    act(() => c.allerEnArriere());
    expect(c.etat.ecran).toBe('accueil');
  });
});

describe('garde de navigation', () => {
  it('« Continuer la saisie » garde le formulaire, « Quitter sans enregistrer » navigue', async () => {
    const controleur = await rendreApplication('proprietaire');
    const laterale = screen.getByRole('navigation', { name: 'Navigation principale' });
    fireEvent.click(within(laterale).getByRole('button', { name: /^Commandes tenues/ }));
    await screen.findByRole('heading', { level: 1, name: /^Commandes tenues/ }, ATTENTE);

    // The module screen reports an unsaved form.
    act(() => controleur.signalerSale(true));
    fireEvent.click(within(laterale).getByRole('button', { name: 'Aide' }));
    let dialogue = screen.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    expect(dialogue.textContent).toContain('Un formulaire en cours comporte des modifications non enregistrées.');
    fireEvent.click(within(dialogue).getByRole('button', { name: 'Continuer la saisie' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(controleur.etat.ecran).toBe('module');
    expect(controleur.etat.formulaireModifie).toBe(true);

    fireEvent.click(within(laterale).getByRole('button', { name: 'Aide' }));
    dialogue = screen.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    fireEvent.click(within(dialogue).getByRole('button', { name: 'Quitter sans enregistrer' }));
    screen.getByRole('heading', { level: 1, name: 'Aide interactive' });
    expect(controleur.etat.formulaireModifie).toBe(false);
  });
});
