// What each role may do, checked on the operations themselves and on the
// screens that offer them: a hidden button is not enough, and a shown button
// must not be refused.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { baseDeTest } from '../core/test-outils';
import { STRUCTURE_DEFAUT } from '../core/structure';
import { normaliserRole } from '../core/roles';
import { MODULES, evaluerCalcules } from '../core/modules/liste-modules';
import type { CompteStocke } from '../core/types-base';
import { basculerActivation } from '../access/equipe/stockage-equipe';
import { lireJournalEcran, verifierJournalEcran } from '../exchange/journal-ecran/lecture-journal';
import { EcranModule, oublierEtatsVues } from '../modules/ecran-module/ecran-module';
import { sourceLocale } from '../core/source/source-locale';
import { Controleur } from './controleur/controleur';
import { enregistrerStructure, operationExemples } from './parametres/operations-parametres';
import type { IdEcran } from './ecrans';

const ctx = baseDeTest();
vi.setConfig({ testTimeout: 30_000 });
afterEach(cleanup);

const [module1] = MODULES;

interface Attendu {
  parametres: boolean;
  equipe: boolean;
  journal: boolean;
  ecrire: boolean;
  supprimer: boolean;
}

const LECTEUR: Attendu = { parametres: false, equipe: false, journal: false, ecrire: false, supprimer: false };

const ROLES: [string, Attendu][] = [
  ['proprietaire', { parametres: true, equipe: true, journal: true, ecrire: true, supprimer: true }],
  ['gestionnaire', { parametres: false, equipe: false, journal: true, ecrire: true, supprimer: true }],
  ['operateur', { parametres: false, equipe: false, journal: false, ecrire: true, supprimer: false }],
  ['lecteur', LECTEUR],
  ['role inconnu', LECTEUR],
];

const collaborateur: CompteStocke = { id: 'c', identifiant: 'binta', nom_complet: 'Binta', role: 'operateur', actif: true };

async function controleurPour(role: string): Promise<Controleur> {
  await ctx.base.comptes.bulkPut([{ id: 'a', identifiant: 'awa', nom_complet: 'Awa', role, actif: true }, collaborateur]);
  const c = new Controleur(ctx.base, { ouvrirSession: () => undefined, verrouillerSession: () => undefined });
  await c.demarrer('a');
  return c;
}

describe('droits de chaque rôle', () => {
  it.each(ROLES)('%s : écrans réservés et opérations', async (role, attendu) => {
    const c = await controleurPour(role);
    await ctx.base.journaliser('awa', 'CREATION', 'x', 'y');

    for (const ecran of ['parametres', 'equipe', 'journal'] as IdEcran[]) {
      c.ouvrirEcran('accueil');
      c.ouvrirEcran(ecran);
      expect([ecran, c.etat.ecran === ecran]).toEqual([ecran, attendu[ecran as keyof Attendu]]);
    }

    // Settings, samples: each refusal leaves the store as it was.
    const structure = { ...c.etat.structure, nomOrganisme: 'Atelier Binta' };
    expect((await enregistrerStructure(c, structure)).ok).toBe(attendu.parametres);
    expect((await ctx.base.lireStructure()).nomOrganisme === 'Atelier Binta').toBe(attendu.parametres);
    expect((await operationExemples(c, 'creer')).ok).toBe(attendu.ecrire);
    expect((await operationExemples(c, 'effacer')).ok).toBe(attendu.parametres);

    // Journal: read and verified only with the audit right.
    expect((await lireJournalEcran(ctx.base, c.droits)).length > 0).toBe(attendu.journal);
    expect((await verifierJournalEcran(ctx.base, c.droits)).ok).toBe(attendu.journal);

    // Team: revoking a collaborator.
    expect((await basculerActivation(ctx.base, c.etat.compte!, collaborateur, false)).ok).toBe(attendu.equipe);
    expect((await ctx.base.comptes.get('c'))!.actif).toBe(!attendu.equipe);
  });

  it('la secondaire n’ouvre aucun écran réservé, même au Propriétaire', async () => {
    const c = await controleurPour('proprietaire');
    c.magasin.modifier({ secondaire: true });
    for (const ecran of ['parametres', 'equipe', 'journal'] as IdEcran[]) {
      c.ouvrirEcran(ecran);
      expect(c.etat.ecran).toBe('accueil');
    }
    expect((await enregistrerStructure(c, { ...c.etat.structure, nomOrganisme: 'X' })).ok).toBe(false);
    expect((await operationExemples(c, 'creer')).ok).toBe(false);
  });
});

describe('écran module selon le rôle', () => {
  it.each(ROLES)('%s : boutons de saisie, de suppression et d’import', async (role, attendu) => {
    oublierEtatsVues();
    window.innerWidth = 1280;
    window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
    await ctx.base.enregistrerFiche(
      module1.table,
      evaluerCalcules(module1, {
        numero_commande: 'COM-1',
        nom_cliente: 'Mme Awa',
        quantite: 1,
        prix_unitaire: 10000,
        montant_verse: 0,
      }),
      'awa',
    );
    render(
      <EcranModule
        module={module1}
        utilisateur="awa"
        role={normaliserRole(role)}
        devise="FCFA"
        structure={STRUCTURE_DEFAUT}
        formation={false}
        source={sourceLocale(ctx.base)}
        onSale={vi.fn()}
        onSousVue={vi.fn()}
        onFormation={vi.fn()}
        onDonneesChangees={vi.fn()}
      />,
    );
    await screen.findByText('COM-1');
    const present = (nom: string | RegExp, dans: HTMLElement = document.body) =>
      within(dans).queryByRole('button', { name: nom }) !== null;

    expect(present(`Ajouter ${module1.objetCentral}`)).toBe(attendu.ecrire);
    expect(present(/^Modifier /)).toBe(attendu.ecrire);
    expect(present('Importer CSV')).toBe(attendu.ecrire);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Tout sélectionner' }));
    expect(present('Supprimer (1)')).toBe(attendu.supprimer);

    fireEvent.click(screen.getByRole('button', { name: /^Ouvrir / }));
    const fiche = screen.getByRole('article');
    expect(present('Modifier', fiche)).toBe(attendu.ecrire);
    expect(present('Supprimer', fiche)).toBe(attendu.supprimer);
  });
});
