// The workshop's day on the dashboard, in the built application (Chromium):
// the sample records plus a few dated ones give the expected lines, a line
// opens its order with the client's measurements, the order form suggests the
// measurement book's clients, a new deposit goes to the cash book on request,
// the reminder opens WhatsApp, and the printed "Point du jour" carries the
// figures the screen shows.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
import { NOM_BASE, ecrireProprietaire, entrerEnProprietaire } from './outils/proprietaire';
import { typographieMontant as ecran } from '../src/core/montants';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-e2e-jour-'));

/** JJ/MM/AAAA of today plus `jours`, in the local calendar the page uses too. */
function date(jours: number): string {
  const d = new Date();
  d.setDate(d.getDate() + jours);
  return `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`;
}

let n = 0;
function fiche(valeurs: Record<string, unknown>, extra: Record<string, unknown> = {}) {
  n += 1;
  const quand = new Date(Date.UTC(2026, 0, 1, 8, n)).toISOString();
  return {
    id: `e2e-jour-${n}`, op_uuid: `op-jour-${n}`, version_enregistrement: 1, cree_le: quand, modifie_le: quand,
    est_exemple: false, est_formation: false, ...valeurs, ...extra,
  };
}

function commande(numero: string, cliente: string, livraison: string, reste: number, statut = 'En couture', extra = {}) {
  return fiche(
    {
      numero_commande: numero, date_commande: date(-20), date_livraison: livraison, nom_cliente: cliente,
      type_tenue: 'Kaba / Boubou cérémonie', tissu_fourni: 'Tissu apporté par cliente', quantite: 1, prix_unitaire: reste + 5000,
      montant_total: reste + 5000, montant_verse: 5000, reste_a_payer: reste, mode_paiement: 'Espèces', statut,
    },
    extra,
  );
}

const operation = (quand: string, entree: number, sortie: number, statut = 'Validé') =>
  fiche({
    numero_piece: `CAI-E2E-${n}`, date_operation: quand, type_operation: 'Acompte / Solde couture', libelle_operation: 'Essai',
    mode_paiement: 'Espèces', montant_entree: entree, montant_sortie: sortie, statut,
  });

const DATEES = {
  commandes_couture: [
    commande('CMD-E2E-A', 'Mme Awa Diallo', date(0), 7000),
    commande('CMD-E2E-B', 'Mme Binta Kora', date(3), 20000),
    commande('CMD-E2E-C', 'Mme Chantal Ngoma', date(-2), 3000, 'Prête pour essayage'),
    commande('CMD-E2E-D', 'Mme Diane Loko', date(10), 1000),
    commande('CMD-E2E-E', 'Mme Eva Soldée', date(-5), 0, 'Livrée & Soldée'),
    commande('CMD-E2E-F', 'Mme Formation', date(0), 50000, 'En couture', { est_formation: true }),
  ],
  clientes_mesures: [
    fiche({
      code_cliente: 'CLI-E2E-1', nom_cliente: 'Mme Awa Diallo', categorie_cliente: 'Dame — Sur mesure', telephone: '+242 06 123 45 67',
      tour_poitrine_taille: 'P:94 / T:76 / B:104', epaule_manche_long: 'Ep:39 / M:57 / L:140', statut: 'Active',
    }),
  ],
  caisse_couture: [
    operation(date(0), 30000, 0),
    operation(date(0), 0, 4000),
    operation(`01/01/${new Date().getFullYear() - 1}`, 10000, 0),
    operation(date(0), 99999, 0, 'Annulée'),
  ],
  stock_mercerie: [
    fiche({
      code_article: 'ART-E2E-1', designation: 'Wax hollandais bleu', categorie: 'Pagnes Wax & Bazins', stock_actuel: 3, seuil_alerte: 5,
      prix_unitaire: 6000, statut: 'Disponible', observations: 'Fournisseur : marché Total',
    }),
    fiche({
      code_article: 'ART-E2E-2', designation: 'Fil noir', categorie: 'Fils, Aiguilles & Canettes', stock_actuel: 40, seuil_alerte: 5,
      prix_unitaire: 500, statut: 'Disponible',
    }),
  ],
};

async function ouvrirAvecExemples(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.waitForFunction(async (nom) => (await indexedDB.databases()).some((d) => d.name === nom), NOM_BASE);
  await entrerEnProprietaire(page);
  await page.reload();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
  await page.evaluate(ecrireProprietaire, { nom: NOM_BASE, fiches: DATEES });
  await page.reload();
  await page.getByRole('heading', { name: 'Aujourd’hui à l’atelier', exact: false }).waitFor();
}

const bloc = (page: Page, titre: string) => page.getByRole('article').filter({ has: page.getByRole('heading', { name: titre }) });

describe("aujourd'hui à l'atelier (Chromium)", () => {
  const env = chromiumSurSite();

  it('montre les échéances, les dettes, la caisse et le stock, ouvre une commande et imprime les mêmes chiffres', async () => {
    const contexte = await env.navigateur.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
    const page = await contexte.newPage();
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await ouvrirAvecExemples(page, env.site.url);

    // Fittings and deliveries: late first, in red; nothing delivered, far off or from training.
    const echeances = bloc(page, 'Essayages et livraisons');
    // Each line is named by what it shows, starting with the order number.
    const lignes = echeances.getByRole('button', { name: /^CMD-/ });
    await expect.poll(() => lignes.count()).toBeGreaterThanOrEqual(3);
    const libelles = await lignes.evaluateAll((bs) => bs.map((b) => b.textContent!.replace(/\s+/g, ' ').trim()));
    const reelles = libelles.filter((l) => l.includes('E2E')).map((l) => l.split(' · ')[0]);
    expect(reelles).toEqual([
      'CMD-E2E-C En retard de 2 jours Mme Chantal Ngoma',
      'CMD-E2E-A Aujourd’hui Mme Awa Diallo',
      'CMD-E2E-B Dans 3 jours Mme Binta Kora',
    ]);
    // The samples' fixed dates are past or near: whichever shows is marked.
    for (const l of libelles.filter((x) => x.includes('CMD-VST'))) {
      const numero = /CMD-VST-\d+/.exec(l!)![0];
      expect(await echeances.getByRole('listitem').filter({ hasText: numero }).getByText('EXEMPLE').count()).toBe(1);
    }
    const retard = echeances.getByRole('listitem').filter({ hasText: 'CMD-E2E-C' }).getByText('En retard de 2 jours');
    expect(await retard.evaluate((e) => getComputedStyle(e).color)).not.toBe(await echeances.evaluate((e) => getComputedStyle(e).color));
    expect(await echeances.getByRole('listitem').filter({ hasText: 'CMD-E2E-A' }).textContent()).toContain(`Reste ${ecran('7 000 FCFA')}`);

    // Money owed: real orders only (samples aside), the three largest debtors.
    const dettes = bloc(page, 'Reste à recouvrer');
    await expect.poll(() => dettes.getByTestId('jour-total-recouvrement').textContent()).toBe(ecran('31 000 FCFA'));
    expect(await dettes.getByRole('listitem').allTextContents()).toEqual([
      `Mme Binta Kora${ecran('20 000 FCFA')}`,
      `Mme Awa Diallo${ecran('7 000 FCFA')}`,
      `Mme Chantal Ngoma${ecran('3 000 FCFA')}`,
    ]);

    // Cash: today, this month, in all; the cancelled operation counts nowhere.
    const caisse = bloc(page, 'Caisse atelier');
    const soldes = async () => caisse.locator('dd strong').allTextContents();
    await expect.poll(soldes).toEqual(['26 000 FCFA', '26 000 FCFA', '36 000 FCFA'].map(ecran));

    // Stock to buy: at or below the threshold, with its family and supplier note.
    const stock = bloc(page, 'Stock à racheter');
    const article = stock.getByRole('listitem').filter({ hasText: 'Wax hollandais bleu' });
    expect(await article.textContent()).toContain('3 / seuil 5');
    expect(await article.textContent()).toContain('Pagnes Wax & Bazins · Fournisseur : marché Total');
    expect(await stock.getByText('Fil noir').count()).toBe(0);
    garderArtefact('jour-tableau-de-bord-1280.png', await page.screenshot({ fullPage: true }));

    // The printed day carries the same figures.
    const [telechargement] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Point du jour (PDF A4)' }).click(),
    ]);
    const chemin = join(dossier, telechargement.suggestedFilename());
    await telechargement.saveAs(chemin);
    expect(telechargement.suggestedFilename()).toMatch(/^point-du-jour-\d{4}-\d{2}-\d{2}\.pdf$/);
    const texte = execFileSync('pdftotext', ['-layout', chemin, '-']).toString().replace(/[ \u00a0]+/g, ' ');
    garderArtefact('jour-point-du-jour.pdf', execFileSync('cat', [chemin]));
    expect(texte).toContain('POINT DU JOUR');
    for (const attendu of [
      'CMD-E2E-C — Mme Chantal Ngoma', 'En retard de 2 jours', 'CMD-E2E-B — Mme Binta Kora', 'Dans 3 jours',
      '31 000 FCFA', '1. Mme Binta Kora', '20 000 FCFA', 'Entrées 30 000 FCFA · Sorties 4 000', '26 000 FCFA', '36 000 FCFA',
      'Wax hollandais bleu',
    ]) {
      expect(texte).toContain(attendu);
    }
    expect(texte).not.toContain('CMD-E2E-D');
    expect(texte).not.toContain('CMD-E2E-F');

    // The reminder goes to the number on the client's card, naming the date and the outfit.
    // No host in the browser: the opener falls back to a new window, caught here (the test has no network).
    await page.evaluate(() => {
      window.open = (url?: string | URL) => {
        (window as unknown as { ouvert: string }).ouvert = String(url);
        return null;
      };
    });
    await echeances.getByRole('listitem').filter({ hasText: 'CMD-E2E-A' }).getByRole('button', { name: 'Rappeler la cliente' }).click();
    const lien = new URL(await page.evaluate(() => (window as unknown as { ouvert: string }).ouvert));
    expect(lien.origin + lien.pathname).toBe('https://wa.me/242061234567');
    expect(lien.searchParams.get('text')).toContain(`«\u00a0Kaba / Boubou cérémonie\u00a0» (commande CMD-E2E-A) est prévu aujourd’hui (${date(0)})`);
    await page.getByText("WhatsApp s'est ouvert avec votre message").waitFor();

    // A line opens its order, which shows the client's measurements and leads to her card.
    await echeances.getByRole('button', { name: /^CMD-E2E-A / }).click();
    await page.getByRole('heading', { name: 'Fiche Commande couture — CMD-E2E-A' }).waitFor();
    const mesures = page.getByRole('region', { name: 'Fiche cliente & mesures — Mme Awa Diallo' });
    expect(await mesures.textContent()).toContain('P:94 / T:76 / B:104');
    await mesures.getByRole('button', { name: 'Ouvrir la fiche de Mme Awa Diallo' }).click();
    await page.getByRole('heading', { name: 'Fiche Fiche cliente & mesures — CLI-E2E-1' }).waitFor();
    expect(erreurs).toEqual([]);
    await contexte.close();
  });

  it("suggère les clientes du carnet et propose d'encaisser l'acompte dans la caisse", async () => {
    const contexte = await env.navigateur.newContext({ viewport: { width: 360, height: 780 } });
    const page = await contexte.newPage();
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await ouvrirAvecExemples(page, env.site.url);
    // The blocks fit the phone's width.
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    garderArtefact('jour-tableau-de-bord-360.png', await page.screenshot({ fullPage: true }));

    await page.getByRole('navigation', { name: 'Navigation mobile' }).getByRole('button', { name: 'Commandes & Tenues' }).click();
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    const cliente = page.getByRole('combobox', { name: /^Cliente \/ Enfant/ });
    await cliente.click();
    await page.keyboard.type('awa d');
    const options = page.getByRole('listbox', { name: 'Suggestions' }).getByRole('option');
    await expect.poll(() => options.allTextContents()).toEqual(['Mme Awa Diallo+242 06 123 45 67 · Dame — Sur mesure']);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    expect(await cliente.inputValue()).toBe('Mme Awa Diallo');
    expect(await page.getByRole('listbox', { name: 'Suggestions' }).isVisible()).toBe(false);
    // Free text stays allowed: typing on keeps what is typed.
    await page.keyboard.type(' Ba');
    expect(await cliente.inputValue()).toBe('Mme Awa Diallo Ba');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');

    const numero = await page.getByLabel(/^N° commande/).inputValue();
    await page.getByLabel(/^Nb tenues/).fill('1');
    await page.getByLabel(/^Prix façon/).fill('15000');
    await page.getByLabel(/^Acompte versé/).click();
    await page.keyboard.type('6 000');
    await page.getByLabel(/^Paiement/).selectOption('Wave');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Enregistrement créé avec succès.').waitFor();

    const offre = page.getByRole('group', { name: 'Encaissement de l’acompte' });
    expect(await offre.textContent()).toContain(ecran('6 000 FCFA'));
    await offre.getByRole('button', { name: 'Enregistrer cet encaissement dans la caisse' }).click();
    await page.getByRole('form', { name: 'Enregistrer — Opération caisse' }).waitFor();
    expect(await page.getByLabel(/^Entrée caisse/).inputValue()).toBe('6 000');
    expect(await page.getByLabel(/^Mode paiement/).inputValue()).toBe('Wave');
    expect(await page.getByLabel(/^Type opération/).inputValue()).toBe('Acompte / Solde couture');
    expect(await page.getByLabel(/^Motif/).inputValue()).toBe(`Acompte commande ${numero} — Mme Awa Diallo`);
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Enregistrement créé avec succès.').waitFor();

    // The dashboard's cash today follows: 26 000 + 6 000.
    await page.getByRole('navigation', { name: 'Navigation mobile' }).getByRole('button', { name: 'Plus' }).click();
    await page.getByRole('button', { name: 'Tableau de bord' }).click();
    const caisse = bloc(page, 'Caisse atelier');
    await expect.poll(() => caisse.locator('dd strong').first().textContent()).toBe(ecran('32 000 FCFA'));
    expect(erreurs).toEqual([]);
    await contexte.close();
  });
});
