// The workspace frame in Chromium at three widths: which bars show, every menu
// entry opens its screen, and the keyboard alone gets around.
import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
import { entrerEnProprietaire } from './outils/proprietaire';

const MODULES = ['module1', 'module2', 'module3', 'module4', 'module5'];

/** Writes an owner account straight into the page's IndexedDB and reloads unlocked. */
async function ouvrirEspace(navigateur: Browser, url: string, largeur: number, hauteur: number): Promise<Page> {
  const page = await navigateur.newPage({ viewport: { width: largeur, height: hauteur } });
  const erreurs: string[] = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  (page as Page & { erreurs: string[] }).erreurs = erreurs;
  await page.goto(url);
  await page.waitForFunction(() => !!document.getElementById('root')?.textContent && !document.querySelector('.chargement'));
  await entrerEnProprietaire(page);
  await page.reload();
  await page.waitForSelector('.espace[data-ecran="accueil"]');
  return page;
}

/** Icons are CSS masks fetched on first paint; a screenshot waits for them. */
async function capture(page: Page, nom: string): Promise<void> {
  await page.waitForLoadState('networkidle');
  garderArtefact(nom, await page.screenshot());
}

const ecran = (page: Page) => page.getAttribute('.espace', 'data-ecran');

async function largeurBarreLaterale(page: Page): Promise<number | null> {
  const barre = page.locator('nav[aria-label="Navigation principale"]');
  if ((await barre.count()) === 0) return null;
  const boite = await barre.boundingBox();
  return boite ? Math.round(boite.width) : null;
}

describe('cadre de l’espace de travail (Chromium)', () => {
  const env = chromiumSurSite();

  it('large (1280 × 800) : barre latérale pleine, pas de barre du bas, chaque entrée navigue', async () => {
    const page = await ouvrirEspace(env.navigateur, env.site.url, 1280, 800);
    expect(await largeurBarreLaterale(page)).toBe(248);
    expect(await page.locator('nav[aria-label="Navigation mobile"]').count()).toBe(0);
    expect(await page.locator('header').evaluate((h) => h.getBoundingClientRect().height)).toBe(64);
    await capture(page, 'cadre-large-1280x800.png');

    const laterale = page.locator('nav[aria-label="Navigation principale"]');
    const attendus = [...MODULES.map((m) => `module:${m}`), 'equipe', 'journal', 'formation', 'aide', 'apropos', 'accueil'];
    const boutons = laterale.locator('button');
    const ordre = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0];
    for (const [i, n] of ordre.entries()) {
      await boutons.nth(n).click();
      expect(await ecran(page)).toBe(attendus[i]);
      expect(await boutons.nth(n).getAttribute('aria-current')).toBe('page');
    }
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    expect(await ecran(page)).toBe('parametres');
    await page.getByRole('button', { name: 'Masquer menu' }).click();
    expect(await largeurBarreLaterale(page)).toBeNull();
    await page.getByRole('button', { name: 'Afficher menu' }).click();
    expect(await largeurBarreLaterale(page)).toBe(248);
    expect((page as Page & { erreurs: string[] }).erreurs).toEqual([]);
    await page.close();
  });

  it('tablette (800 × 1000) : barre latérale étroite, menu Modules, bouton Retour', async () => {
    const page = await ouvrirEspace(env.navigateur, env.site.url, 800, 1000);
    expect(await largeurBarreLaterale(page)).toBe(80);
    expect(await page.locator('nav[aria-label="Navigation mobile"]').count()).toBe(0);
    await capture(page, 'cadre-tablette-800x1000.png');

    const entrees: [string, string][] = [
      ...MODULES.map((m, i) => [`Modules métier:${i}`, `module:${m}`] as [string, string]),
      ['Paramètres', 'parametres'],
      ['Équipe & Wi-Fi', 'equipe'],
      ['Journal SHA-256', 'journal'],
      ['Formation', 'formation'],
      ['Aide interactive', 'aide'],
      ['À propos', 'apropos'],
      ['Tableau de bord', 'accueil'],
    ];
    for (const [nom, attendu] of entrees) {
      await page.getByRole('button', { name: 'Modules', exact: true }).click();
      const menu = page.getByRole('dialog', { name: 'Menu principal' });
      if (nom.startsWith('Modules métier:')) {
        await menu.getByRole('region', { name: 'Modules métier' }).getByRole('button').nth(Number(nom.split(':')[1])).click();
      } else {
        await menu.getByRole('button', { name: nom, exact: true }).click();
      }
      expect(await menu.count()).toBe(0);
      expect(await ecran(page)).toBe(attendu);
    }
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Aide' }).click();
    await page.getByRole('button', { name: 'Retour' }).click();
    expect(await ecran(page)).toBe('accueil');
    expect((page as Page & { erreurs: string[] }).erreurs).toEqual([]);
    await page.close();
  });

  it('téléphone (390 × 844) : barre du bas, menu Plus, barre contextuelle', async () => {
    const page = await ouvrirEspace(env.navigateur, env.site.url, 390, 844);
    expect(await largeurBarreLaterale(page)).toBeNull();
    expect(await page.evaluate(() => document.documentElement.classList.contains('korvel-apk-phone'))).toBe(true);
    expect(await page.locator('header').evaluate((h) => h.getBoundingClientRect().height)).toBe(56);
    const bas = page.getByRole('navigation', { name: 'Navigation mobile' });
    const boiteBas = await bas.boundingBox();
    expect(Math.round(boiteBas!.height)).toBe(60);
    expect(Math.round(boiteBas!.y + boiteBas!.height)).toBe(844);
    expect(await page.getByRole('button', { name: 'Changer de thème' }).count()).toBe(0);
    // The header title shrinks to fit its one line.
    const titre = await page.locator('.en-tete-titre').evaluate((t) => ({
      taille: parseFloat(getComputedStyle(t).fontSize),
      tient: t.scrollWidth <= t.clientWidth,
    }));
    expect(titre.tient).toBe(true);
    expect(titre.taille).toBeLessThan(16.5);
    expect(titre.taille).toBeGreaterThanOrEqual(10);
    await capture(page, 'cadre-telephone-390x844.png');

    for (const [i, m] of MODULES.slice(0, 3).entries()) {
      await bas.getByRole('button').nth(i).click();
      expect(await ecran(page)).toBe(`module:${m}`);
    }
    const plus: [string, string][] = [
      ['Autres modules:0', 'module:module4'],
      ['Autres modules:1', 'module:module5'],
      ['Paramètres', 'parametres'],
      ['Équipe & Wi-Fi', 'equipe'],
      ['Audit SHA-256', 'journal'],
      ['Formation', 'formation'],
      ['Aide', 'aide'],
      ['À propos', 'apropos'],
      ['Tableau de bord', 'accueil'],
    ];
    for (const [nom, attendu] of plus) {
      if ((await ecran(page)) !== 'accueil' && !(await ecran(page))?.startsWith('module')) {
        // Screens without the bottom bar: back to the dashboard through the context bar.
        await page.getByRole('button', { name: 'Accueil', exact: true }).click();
      }
      await page.getByRole('button', { name: 'Plus', exact: true }).click();
      const menu = page.getByRole('dialog', { name: 'Menu Plus' });
      if (nom.startsWith('Autres modules:')) {
        await menu.getByRole('region', { name: 'Autres modules' }).getByRole('button').nth(Number(nom.split(':')[1])).click();
      } else {
        await menu.getByRole('button', { name: nom, exact: true }).click();
      }
      expect(await ecran(page)).toBe(attendu);
      if (!attendu.startsWith('module')) {
        // Nothing wider than the phone: no sideways scrolling.
        expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(390);
      }
      if (attendu !== 'accueil' && !attendu.startsWith('module')) {
        expect(await page.locator('nav[aria-label="Navigation mobile"]').count()).toBe(0);
        expect(await page.locator('.barre-contextuelle').count()).toBe(1);
      }
    }
    await page.getByRole('button', { name: 'Plus', exact: true }).click();
    await page.getByRole('dialog', { name: 'Menu Plus' }).getByRole('button', { name: 'Aide', exact: true }).click();
    await page.locator('.barre-contextuelle').getByRole('button', { name: 'Retour' }).click();
    expect(await ecran(page)).toBe('accueil');
    expect((page as Page & { erreurs: string[] }).erreurs).toEqual([]);
    await page.close();
  });

  it('premier démarrage, rechargement, verrouillage et déverrouillage par PIN', async () => {
    const page = await env.navigateur.newPage({ viewport: { width: 1280, height: 800 } });
    await page.goto(env.site.url);
    await page.getByLabel('Identifiant du Propriétaire *').fill('awa');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('482915');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.waitForSelector('.espace[data-ecran="accueil"]', { timeout: 30_000 });

    // Same browser session: a reload stays unlocked.
    await page.reload();
    await page.waitForSelector('.espace[data-ecran="accueil"]');
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Audit' }).click();
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.getByText('Chaîne SHA-256 intacte (1 entrées).').waitFor();
    expect(await page.locator('tbody tr td:nth-child(3)').allTextContents()).toEqual(['INITIALISATION']);

    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByText('Session verrouillée manuellement.').waitFor();
    expect(await page.evaluate(() => sessionStorage.getItem('korvel-session-uid'))).toBeNull();
    await page.getByLabel('Code PIN (6 chiffres) *').fill('482915');
    await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
    // The dashboard opens after unlocking, not the screen left before the lock.
    await page.waitForSelector('.espace[data-ecran="accueil"]', { timeout: 30_000 });
    await page.close();
  });

  it('au clavier seul : tout se rejoint avec Tab, Échap ferme, le focus revient', async () => {
    const page = await ouvrirEspace(env.navigateur, env.site.url, 1280, 800);
    const nomFocus = () =>
      page.evaluate(() => {
        const el = document.activeElement as HTMLElement | null;
        return el ? (el.getAttribute('aria-label') ?? el.textContent ?? '').trim() : '';
      });
    const atteints = new Set<string>();
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press('Tab');
      atteints.add(await nomFocus());
    }
    for (const nom of ['Masquer menu', 'Changer de thème', 'Paramètres', 'Verrouiller la session', 'Accueil', 'Audit', 'Guide interactif']) {
      expect(atteints).toContain(nom);
    }

    // Side bar entry with Enter, then the header's drawer on a tablet width.
    await page.setViewportSize({ width: 800, height: 1000 });
    await page.getByRole('button', { name: 'Modules', exact: true }).focus();
    await page.keyboard.press('Enter');
    const menu = page.getByRole('dialog', { name: 'Menu principal' });
    await menu.waitFor();
    expect(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'))).toBe(true);
    // Tab stays inside the drawer.
    for (let i = 0; i < 20; i++) await page.keyboard.press('Tab');
    expect(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'))).toBe(true);
    await page.keyboard.press('Escape');
    expect(await menu.count()).toBe(0);
    expect(await nomFocus()).toBe('Modules');

    // The keyboard reaches a screen: Enter on "Aide interactive" from the drawer.
    await page.keyboard.press('Enter');
    await menu.getByRole('button', { name: 'Aide interactive' }).focus();
    await page.keyboard.press('Enter');
    expect(await ecran(page)).toBe('aide');

    // Unsaved form: the guard dialog opens, Escape keeps the form and focus returns to the entry.
    await page.setViewportSize({ width: 1280, height: 800 });
    const laterale = page.getByRole('navigation', { name: 'Navigation principale' });
    await laterale.getByRole('button').nth(1).focus();
    await page.keyboard.press('Enter');
    await page.getByRole('button', { name: /^Ajouter / }).focus();
    await page.keyboard.press('Enter');
    await page.locator('form input[type="text"]:not([readonly])').first().focus();
    await page.keyboard.type('Essai clavier');
    const aide = laterale.getByRole('button', { name: 'Aide' });
    await aide.focus();
    await page.keyboard.press('Enter');
    const garde = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
    await garde.waitFor();
    expect(await nomFocus()).toBe('Continuer la saisie');
    await page.keyboard.press('Escape');
    expect(await garde.count()).toBe(0);
    expect(await ecran(page)).toBe('module:module1');
    expect(await nomFocus()).toBe('Aide');
    await page.keyboard.press('Enter');
    await garde.waitFor();
    await page.keyboard.press('Tab');
    expect(await nomFocus()).toBe('Quitter sans enregistrer');
    await page.keyboard.press('Enter');
    expect(await ecran(page)).toBe('aide');
    await page.close();
  });
});
