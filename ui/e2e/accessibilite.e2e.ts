// axe-core on the screens a workshop uses every day, in the light and the dark
// theme, on a 1366 px laptop and a 360 px phone: no violation of any rule, and
// so no text below WCAG AA contrast.
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
import { NOM_BASE, entrerEnProprietaire } from './outils/proprietaire';

const AXE = resolve(__dirname, '..', 'node_modules', 'axe-core', 'axe.min.js');
const COMMANDES = 'Commandes tenues sur mesure, essayages et livraisons';
const ATTENTE = { timeout: 30_000 };

type Theme = 'clair' | 'sombre';

/** JJ/MM/AAAA, `jours` days from today. */
function date(jours: number): string {
  const d = new Date(Date.now() + jours * 86_400_000);
  return `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`;
}

function commande(i: number, statut: string, verse: number, livraison = date(2)) {
  const quand = new Date(Date.UTC(2026, 10, 1, 8, i)).toISOString();
  return {
    id: `axe-${i}`,
    op_uuid: `op-axe-${i}`,
    version_enregistrement: 1,
    cree_le: quand,
    modifie_le: quand,
    est_exemple: false,
    est_formation: false,
    numero_commande: `CMD-2026-${String(i + 1).padStart(3, '0')}`,
    date_commande: date(-20),
    date_livraison: livraison,
    nom_cliente: `Mme Cliente ${i}`,
    type_tenue: 'Robe pagne / Wax',
    tissu_fourni: 'Tissu apporté par cliente',
    quantite: 1,
    prix_unitaire: 45000,
    montant_total: 45000,
    montant_verse: verse,
    reste_a_payer: 45000 - verse,
    mode_paiement: 'Espèces',
    statut,
  };
}
const FICHES = {
  // A late order puts red text on the dashboard.
  commandes_couture: [commande(0, 'En couture', 10000, date(-3)), commande(1, 'Livrée', 45000), commande(2, 'Essayage', 0)],
};

/**
 * Every violation of every rule axe runs, one readable line per element, and
 * the texts whose contrast axe could not decide (text over an image or a
 * gradient): an unverified text is not a readable one. Controls drawn only
 * with symbols carry no text to measure and are left out.
 */
async function violations(page: Page): Promise<string[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: AXE });
  // Let transitions and the first paint of late data settle before colours are
  // read, from the top: a sticky bar over scrolled text hides its background.
  await page.waitForTimeout(300);
  await page.evaluate(() => {
    for (const el of document.querySelectorAll('*')) if (el.scrollTop > 0) el.scrollTop = 0;
  });
  return page.evaluate(async () => {
    interface Noeud {
      target: string[];
      failureSummary?: string;
      any: { data?: { messageKey?: string } | null }[];
    }
    interface Resultat {
      id: string;
      nodes: Noeud[];
    }
    const axe = (
      window as unknown as {
        axe: { run: (c: Document, o: object) => Promise<{ violations: Resultat[]; incomplete: Resultat[] }> };
      }
    ).axe;
    const r = await axe.run(document, { resultTypes: ['violations', 'incomplete'] });
    const indecis = r.incomplete
      .filter((v) => v.id === 'color-contrast')
      .map((v) => ({
        id: 'color-contrast (indécis)',
        nodes: v.nodes.filter((n) => !n.any.some((a) => a.data?.messageKey === 'nonBmp')),
      }));
    return [...r.violations, ...indecis].flatMap((v) =>
      v.nodes.map((n) => `${v.id} ${n.target.join(' ')} — ${(n.failureSummary ?? '').replace(/\s+/g, ' ')}`),
    );
  });
}

async function nouvellePage(navigateur: Browser, largeur: number, theme: Theme): Promise<Page> {
  const contexte = await navigateur.newContext({ viewport: { width: largeur, height: largeur < 640 ? 780 : 768 } });
  // The device theme is read before the first paint, as a returning user would have it.
  await contexte.addInitScript((t) => localStorage.setItem('korvel-theme', t), theme);
  const page = await contexte.newPage();
  await page.goto(env.site.url);
  return page;
}

const env = chromiumSurSite();

async function ouvrirPlus(page: Page, largeur: number, principal: string, plus: string) {
  if (largeur < 640) {
    if ((await page.locator('nav[aria-label="Navigation mobile"]').count()) === 0) {
      await page.getByRole('button', { name: 'Accueil', exact: true }).click();
    }
    await page.getByRole('button', { name: 'Plus', exact: true }).click();
    await page.getByRole('dialog', { name: 'Menu Plus' }).getByRole('button', { name: plus, exact: true }).click();
  } else if (principal === 'Paramètres') {
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  } else {
    await page
      .getByRole('navigation', { name: 'Navigation principale' })
      .getByRole('button', { name: principal, exact: true })
      .click();
  }
}

async function retourListe(page: Page, largeur: number) {
  await page.getByRole('button', { name: largeur < 640 ? 'Retour' : 'Retour à la liste', exact: true }).click();
  const garde = page.getByRole('button', { name: 'Quitter sans enregistrer' });
  const recherche = page.getByRole('searchbox', { name: `Rechercher dans ${COMMANDES}` });
  await recherche.or(garde).first().waitFor(ATTENTE);
  if (await garde.isVisible()) await garde.click();
  await recherche.waitFor(ATTENTE);
}

describe.each([1366, 360])('accessibilité à %i px', (largeur) => {
  it.each<Theme>(['clair', 'sombre'])(
    'thème %s : du premier démarrage au verrouillage',
    async (theme) => {
      const page = await nouvellePage(env.navigateur, largeur, theme);
      const trouve: Record<string, string[]> = {};
      // Focus must land inside what was opened, never fall back to the page.
      const focusPlace = async (nom: string) => {
        if (await page.evaluate(() => !document.activeElement || document.activeElement === document.body))
          trouve[`${nom}-focus`] = ['focus sur la page'];
      };
      const verifier = async (nom: string) => {
        const v = await violations(page);
        if (v.length) trouve[nom] = v;
        garderArtefact(`accessibilite-${nom}-${theme}-${largeur}.png`, await page.screenshot());
      };
      expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);

      await page.getByText("Initialisation de l'appareil maître").waitFor(ATTENTE);
      await verifier('assistant');

      await page.waitForFunction(async (nom) => (await indexedDB.databases()).some((d) => d.name === nom), NOM_BASE);
      await entrerEnProprietaire(page, FICHES);
      await page.reload();
      await page.waitForSelector('.espace[data-ecran="accueil"]', ATTENTE);
      await page
        .getByText('CMD-2026-001')
        .first()
        .waitFor(ATTENTE)
        .catch(() => undefined);
      await verifier('tableau-de-bord');

      if (largeur < 640)
        await page
          .getByRole('navigation', { name: 'Navigation mobile' })
          .getByRole('button', { name: 'Commandes & Tenues' })
          .click();
      else await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: COMMANDES }).click();
      await page.getByRole('searchbox', { name: `Rechercher dans ${COMMANDES}` }).waitFor(ATTENTE);
      await page.getByText('CMD-2026-002').first().waitFor(ATTENTE);
      await verifier('liste');

      if (largeur < 640) {
        await page.getByRole('button', { name: /^Actions pour CMD-2026-001/ }).click();
        await page.getByRole('dialog').getByRole('button', { name: 'Ouvrir la fiche détaillée' }).click();
      } else {
        await page.getByRole('button', { name: /^Ouvrir CMD-2026-001/ }).click();
      }
      await page.getByRole('button', { name: 'Supprimer', exact: true }).waitFor(ATTENTE);
      await focusPlace('fiche');
      await verifier('fiche');
      // The A4 preview keeps its white paper in both themes.
      await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
      const apercu = page.getByRole('dialog', { name: /^Aperçu A4/ });
      await apercu.locator('.feuille-a4').first().waitFor(ATTENTE);
      expect(
        await apercu
          .locator('.feuille-a4')
          .first()
          .evaluate((f) => getComputedStyle(f).backgroundColor),
      ).toBe('rgb(255, 255, 255)');
      await verifier('apercu');
      await page.keyboard.press('Escape');
      await apercu.waitFor({ state: 'detached' });
      await retourListe(page, largeur);

      await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
      await page.getByLabel(/^Prix façon/).waitFor(ATTENTE);
      await focusPlace('formulaire');
      await verifier('formulaire');
      // Saving without the client: the errors are red text on the form.
      await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
      await page.locator('.champ-erreur').first().waitFor(ATTENTE);
      await verifier('formulaire-erreurs');
      await retourListe(page, largeur);

      await ouvrirPlus(page, largeur, 'Paramètres', 'Paramètres');
      await page.getByRole('heading', { level: 1, name: 'Paramètres' }).waitFor(ATTENTE);
      await verifier('parametres');

      await ouvrirPlus(page, largeur, 'Audit', 'Audit SHA-256');
      await page.getByRole('heading', { level: 1, name: "Journal d'audit chaîné (SHA-256)" }).waitFor(ATTENTE);
      await verifier('journal');

      await ouvrirPlus(page, largeur, 'Équipe', 'Équipe & Wi-Fi');
      await page.getByRole('heading', { level: 1, name: 'Équipe & Wi-Fi local' }).waitFor(ATTENTE);
      await verifier('equipe');

      await ouvrirPlus(page, largeur, 'Formation', 'Formation');
      await page.getByRole('heading', { level: 1, name: /^Formation officielle/ }).waitFor(ATTENTE);
      await verifier('formation');

      await ouvrirPlus(page, largeur, 'Aide', 'Aide');
      await page.getByRole('heading', { level: 1, name: /^Aide interactive/ }).waitFor(ATTENTE);
      await verifier('aide');

      await ouvrirPlus(page, largeur, 'À propos', 'À propos');
      await page.getByRole('heading', { level: 1, name: /^À propos/ }).waitFor(ATTENTE);
      await verifier('apropos');

      await page.getByRole('button', { name: 'Verrouiller la session' }).click();
      await page.getByText('Session verrouillée manuellement.').waitFor(ATTENTE);
      await verifier('verrouillage');
      await page.getByLabel('Code PIN (6 chiffres) *').fill('000000');
      await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
      await page.locator('.acces-erreur:not(:empty)').waitFor(ATTENTE);
      await verifier('verrouillage-erreur');

      expect(trouve).toEqual({});
      await page.context().close();
    },
    240_000,
  );
});
