// The module screen in the built application (Chromium): orders created,
// edited and deleted on wide and phone layouts, the draft, the navigation
// guard, and a deletion covering a selected record hidden by the filter.
import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
import { NOM_BASE, entrerEnProprietaire } from './outils/proprietaire';

const COMMANDES = 'Commandes tenues sur mesure, essayages et livraisons';

interface Commande {
  numero_commande: string;
  statut: string;
}

/** Opens the app unlocked as the owner, with the given orders already stored. */
async function ouvrirApplication(navigateur: Browser, url: string, largeur: number, commandes: Commande[] = []): Promise<Page> {
  const contexte = await navigateur.newContext({ viewport: { width: largeur, height: largeur < 640 ? 820 : 900 } });
  const page = await contexte.newPage();
  const erreurs: string[] = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(url);
  await page.waitForFunction(async (nom) => (await indexedDB.databases()).some((d) => d.name === nom), NOM_BASE);
  await entrerEnProprietaire(page, {
    commandes_couture: commandes.map((c, i) => {
      const quand = new Date(Date.UTC(2026, 10, 1, 8, i)).toISOString();
      return {
        ...c, id: `e2e-${i}`, op_uuid: `op-${i}`, version_enregistrement: 1, cree_le: quand, modifie_le: quand,
        est_exemple: false, est_formation: false, date_commande: '01/11/2026', date_livraison: '20/11/2026',
        nom_cliente: `Cliente ${i}`, type_tenue: 'Robe pagne / Wax', tissu_fourni: 'Tissu apporté par cliente',
        quantite: 1, prix_unitaire: 10000, montant_total: 10000, montant_verse: 0, reste_a_payer: 10000, mode_paiement: 'Espèces',
      };
    }),
  });
  await page.reload();
  await page.getByRole('navigation', { name: largeur < 640 ? 'Navigation mobile' : 'Navigation principale' }).waitFor();
  (page as Page & { erreurs?: string[] }).erreurs = erreurs;
  return page;
}

async function ouvrirCommandes(page: Page, telephone: boolean) {
  if (telephone) await page.getByRole('navigation', { name: 'Navigation mobile' }).getByRole('button', { name: 'Commandes & Tenues' }).click();
  else await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: COMMANDES }).click();
  await page.getByRole('searchbox', { name: `Rechercher dans ${COMMANDES}` }).waitFor();
}

async function remplirCommande(page: Page, cliente: string) {
  await page.getByLabel(/^Cliente \/ Enfant/).fill(cliente);
  await page.getByLabel(/^Nb tenues/).fill('2');
  await page.getByLabel(/^Prix façon/).fill('12 500');
  await page.getByLabel(/^Acompte versé/).fill('5000');
}

describe('écran de module (Chromium)', () => {
  const env = chromiumSurSite();

  it.each([
    ['large', 1280],
    ['téléphone', 390],
  ])('crée, modifie et supprime une commande (%s)', async (_nom, largeur) => {
    const telephone = largeur < 640;
    const page = await ouvrirApplication(env.navigateur, env.site.url, largeur);
    await ouvrirCommandes(page, telephone);
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    await remplirCommande(page, 'Mme Awa Diallo');
    await expect.poll(() => page.getByLabel(/^Total commande/).inputValue()).toBe('25\u202f000\u00a0FCFA');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Enregistrement créé avec succès.').waitFor();
    await page.getByText('1 élément', { exact: true }).waitFor();
    garderArtefact(`module-liste-${largeur}.png`, await page.screenshot({ fullPage: true }));

    if (telephone) {
      expect(await page.getByRole('table').getByText('Total (1)').isVisible()).toBe(true);
      await page.getByRole('button', { name: /^Actions pour / }).click();
      await page.getByRole('dialog').getByRole('button', { name: "Modifier l'enregistrement" }).click();
    } else {
      await page.getByRole('button', { name: /^Modifier / }).click();
    }
    await page.getByLabel(/^Cliente \/ Enfant/).fill('Mme Awa Diallo-Ba');
    await page.getByRole('button', { name: 'Mettre à jour' }).click();
    await page.getByText('Modifications enregistrées.').waitFor();

    if (telephone) {
      await page.getByRole('button', { name: /^Actions pour / }).click();
      await page.getByRole('dialog').getByRole('button', { name: 'Ouvrir la fiche détaillée' }).click();
    } else {
      await page.getByRole('button', { name: /^Ouvrir / }).click();
    }
    await page.getByText('Mme Awa Diallo-Ba').waitFor();
    await page.getByRole('button', { name: 'Supprimer', exact: true }).click();
    const confirmation = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    expect(await confirmation.textContent()).toContain('cette fiche (Commande couture)');
    await confirmation.getByRole('button', { name: 'Confirmer la suppression' }).click();
    await page.getByText('1 élément(s) supprimé(s) définitivement.').waitFor();
    await page.getByText('Aucun élément enregistré dans ' + COMMANDES + '.').waitFor();
    expect((page as Page & { erreurs?: string[] }).erreurs).toEqual([]);
    await page.context().close();
  });

  it('protège un formulaire modifié contre la navigation, et l\'abandon oublie le brouillon', async () => {
    const page = await ouvrirApplication(env.navigateur, env.site.url, 1280);
    await ouvrirCommandes(page, false);
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    await page.getByLabel(/^Cliente \/ Enfant/).fill('Brouillon Bintou');

    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /^Fiches clientes/ }).click();
    const garde = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    await garde.waitFor();
    await garde.getByRole('button', { name: 'Continuer la saisie' }).click();
    expect(await page.getByLabel(/^Cliente \/ Enfant/).inputValue()).toBe('Brouillon Bintou');

    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    await page.getByRole('dialog', { name: 'Modifications non enregistrées' }).getByRole('button', { name: 'Abandonner' }).click();
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    expect(await page.getByLabel(/^Cliente \/ Enfant/).inputValue()).toBe('');
    await page.context().close();
  });

  it('supprime les 3 commandes sélectionnées, dont une masquée par le filtre', async () => {
    const page = await ouvrirApplication(env.navigateur, env.site.url, 1280, [
      { numero_commande: 'COM-A', statut: 'Prête pour essayage' },
      { numero_commande: 'COM-B', statut: 'En couture' },
      { numero_commande: 'COM-C', statut: 'En couture' },
      { numero_commande: 'COM-D', statut: 'En couture' },
    ]);
    await ouvrirCommandes(page, false);
    await page.getByText('4 éléments').waitFor();
    for (const n of ['A', 'B', 'C']) await page.getByRole('checkbox', { name: new RegExp(`^Sélectionner COM-${n} — `) }).check();
    await page.getByLabel('Filtrer par statut').selectOption('En couture');
    await page.getByText('3 éléments').waitFor();
    await page.getByRole('button', { name: 'Supprimer (3)' }).click();
    const confirmation = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    expect(await confirmation.textContent()).toContain('3 élément(s) sélectionné(s)');
    await confirmation.getByRole('button', { name: 'Confirmer la suppression' }).click();
    await page.getByText('3 élément(s) supprimé(s) définitivement.').waitFor();
    await page.getByLabel('Filtrer par statut').selectOption('TOUS');
    await page.getByText('1 élément', { exact: true }).waitFor();
    expect(await page.getByRole('cell', { name: 'COM-D', exact: true }).isVisible()).toBe(true);
    await page.context().close();
  });
});
