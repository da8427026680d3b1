// The daily working surface in Chromium, driven with the real keyboard:
// amounts and dates typed over, lists read at laptop and phone widths,
// abandoning a draft, a pasted PIN and a CSV saved by a French spreadsheet.
import { describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
import { NOM_BASE, entrerEnProprietaire } from './outils/proprietaire';

const COMMANDES = 'Commandes tenues sur mesure, essayages et livraisons';

function commande(i: number, extra: Record<string, unknown> = {}) {
  const quand = new Date(Date.UTC(2026, 10, 1, 8, i)).toISOString();
  return {
    id: `e2e-${i}`, op_uuid: `op-${i}`, version_enregistrement: 1, cree_le: quand, modifie_le: quand,
    est_exemple: false, est_formation: false, numero_commande: `CMD-2026-${String(i + 1).padStart(3, '0')}`,
    date_commande: '29/11/2026', date_livraison: '15/12/2026', nom_cliente: `Mme Cliente numéro ${i} au nom très long pour la colonne`,
    type_tenue: 'Robe pagne / Wax', tissu_fourni: 'Tissu apporté par cliente', quantite: 1, prix_unitaire: 10000,
    montant_total: 10000, montant_verse: 0, reste_a_payer: 10000, mode_paiement: 'Espèces', statut: 'En couture', ...extra,
  };
}

async function ouvrir(navigateur: Browser, url: string, largeur: number, hauteur = 768, commandes: object[] = []): Promise<Page> {
  const contexte = await navigateur.newContext({ viewport: { width: largeur, height: hauteur } });
  const page = await contexte.newPage();
  await page.goto(url);
  await page.waitForFunction(async (nom) => (await indexedDB.databases()).some((d) => d.name === nom), NOM_BASE);
  await entrerEnProprietaire(page, { commandes_couture: commandes });
  await page.reload();
  await page.getByRole('navigation', { name: largeur < 640 ? 'Navigation mobile' : 'Navigation principale' }).waitFor();
  return page;
}

async function ouvrirCommandes(page: Page, largeur: number) {
  if (largeur < 640) await page.getByRole('navigation', { name: 'Navigation mobile' }).getByRole('button', { name: 'Commandes & Tenues' }).click();
  else if (largeur < 1024) {
    await page.getByRole('button', { name: 'Modules', exact: true }).click();
    await page.getByRole('dialog', { name: 'Menu principal' }).getByRole('region', { name: 'Modules métier' }).getByRole('button').first().click();
  } else await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: COMMANDES }).click();
  await page.getByRole('searchbox', { name: `Rechercher dans ${COMMANDES}` }).waitFor();
}

/** Whether an element shows its whole text: not cut by an ellipsis, its cell or its row, sideways or below. */
async function entier(page: Page, texte: string | RegExp): Promise<boolean> {
  return page.getByText(texte, { exact: true }).first().evaluate((el) => {
    for (let e: Element | null = el; e && e.tagName !== 'TABLE'; e = e.parentElement) {
      if (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1) return false;
    }
    return true;
  });
}

/** Whether the element is inside the window and drawn on top where it ends. */
async function enVue(page: Page, texte: string | RegExp): Promise<boolean> {
  return page.getByText(texte, { exact: true }).first().evaluate((el) => {
    const r = el.getBoundingClientRect();
    const dessus = document.elementFromPoint(r.right - 2, r.top + r.height / 2);
    return r.left >= 0 && r.right <= window.innerWidth && dessus !== null && (el.contains(dessus) || dessus.contains(el));
  });
}

describe('surface de travail (Chromium)', () => {
  const env = chromiumSurSite();

  it('Tab into a filled amount and type replaces it; a month typed over stays in the month', async () => {
    const page = await ouvrir(env.navigateur, env.site.url, 1366);
    await ouvrirCommandes(page, 1366);
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    const nb = page.getByLabel(/^Nb tenues/);
    const prix = page.getByLabel(/^Prix façon/);
    await nb.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('1');
    await page.keyboard.press('Tab');
    await page.keyboard.type('30000');
    await page.keyboard.press('Tab');
    expect(await prix.inputValue()).toBe('30 000');

    await nb.click();
    await page.keyboard.press('Tab');
    await page.keyboard.type('25000');
    await page.keyboard.press('Tab');
    expect(await prix.inputValue()).toBe('25 000');
    expect(await page.getByLabel(/^Total commande/).inputValue()).toBe('25\u202f000\u00a0FCFA');

    // "Acompte versé": the same entry must not make the order look paid.
    const acompte = page.getByLabel(/^Acompte versé/);
    await acompte.click();
    await page.keyboard.type('5000');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.type('10000');
    await page.keyboard.press('Tab');
    expect(await acompte.inputValue()).toBe('10 000');
    expect(await page.getByLabel(/^Reste à payer/).inputValue()).toBe('15\u202f000\u00a0FCFA');

    const date = page.getByLabel(/^Date essayage/);
    await date.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.type('15022026');
    expect(await date.inputValue()).toBe('15/02/2026');
    // Double-click in the middle of the month, where the user sees it.
    const x = await date.evaluate((el: HTMLInputElement) => {
      const style = getComputedStyle(el);
      const ctx = document.createElement('canvas').getContext('2d')!;
      ctx.font = style.font;
      return parseFloat(style.paddingLeft) + parseFloat(style.borderLeftWidth) + ctx.measureText('15/0').width;
    });
    const boite = (await date.boundingBox())!;
    await date.dblclick({ position: { x, y: boite.height / 2 } });
    expect(await date.evaluate((el: HTMLInputElement) => [el.selectionStart, el.selectionEnd])).toEqual([3, 5]);
    await page.keyboard.type('07');
    expect(await date.inputValue()).toBe('15/07/2026');
    await page.context().close();
  });

  it('Back with the calendar open closes only the calendar', async () => {
    const page = await ouvrir(env.navigateur, env.site.url, 390, 820);
    await ouvrirCommandes(page, 390);
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    await page.getByRole('button', { name: /^Ouvrir le calendrier pour Date essayage/ }).click();
    const calendrier = page.getByRole('dialog', { name: /^Calendrier Date essayage/ });
    await calendrier.waitFor();
    // Focus went into it, and the whole calendar is on the 390 px screen.
    expect(await page.evaluate(() => document.activeElement?.closest('.calendrier') !== null)).toBe(true);
    const cadre = (await calendrier.boundingBox())!;
    expect(cadre.x).toBeGreaterThanOrEqual(0);
    expect(cadre.x + cadre.width).toBeLessThanOrEqual(390);
    for (const liste of ['Mois', 'Année']) {
      expect(await calendrier.getByLabel(liste).evaluate((s: HTMLSelectElement) => s.scrollWidth <= s.clientWidth)).toBe(true);
    }
    await page.evaluate(() => window.dispatchEvent(new Event('korvel-back')));
    await calendrier.waitFor({ state: 'detached' });
    expect(await page.getByLabel(/^Cliente \/ Enfant/).isVisible()).toBe(true);
    await page.context().close();
  });

  it.each([800, 1024, 1280, 1366])('with the side bar open at %i px: a 1 350 000 total, the number, a date and "Ouvrir" whole, no sideways scroll', async (largeur) => {
    const fiches = [commande(0, { prix_unitaire: 1350000, montant_total: 1350000, reste_a_payer: 1350000 }), commande(1)];
    const page = await ouvrir(env.navigateur, env.site.url, largeur, 768, fiches);
    await ouvrirCommandes(page, largeur);
    // The side bar is open and its labels are whole (the narrow bar of medium windows included).
    const barre = page.getByRole('navigation', { name: 'Navigation principale' });
    expect(await barre.isVisible()).toBe(true);
    expect(await barre.locator('.barre-laterale-entree').evaluateAll((ls) => ls.filter((l) => l.scrollWidth > l.clientWidth + 1).map((l) => l.textContent))).toEqual([]);
    const table = page.getByRole('table');
    const montant = table.getByText('1 350 000 FCFA', { exact: true });
    await montant.waitFor();
    await montant.scrollIntoViewIfNeeded();
    expect(await entier(page, '1 350 000 FCFA')).toBe(true);
    expect(await enVue(page, '1 350 000 FCFA')).toBe(true);
    // On screen the amount holds together: narrow no-break spaces in the number, a no-break space before the currency.
    expect(await montant.textContent()).toBe('1\u202f350\u202f000\u00a0FCFA');
    expect(await entier(page, 'CMD-2026-001')).toBe(true);
    // The delivery date is the one kept when the table folds.
    expect(await entier(page, '15/12/2026')).toBe(true);
    const ouvrirBouton = table.getByRole('button', { name: /^Ouvrir CMD-2026-001 — / });
    const boite = (await ouvrirBouton.boundingBox())!;
    expect(boite.x).toBeGreaterThanOrEqual(0);
    expect(boite.x + boite.width).toBeLessThanOrEqual(largeur);
    expect(await ouvrirBouton.evaluate((b) => b.scrollWidth <= b.clientWidth)).toBe(true);
    expect(
      await page.evaluate(() => {
        const cadre = document.querySelector('.table-defilante')!;
        return [document.documentElement.scrollWidth <= window.innerWidth, cadre.scrollWidth <= cadre.clientWidth];
      }),
    ).toEqual([true, true]);
    // The client is in its column or under the number, its full text on hover.
    expect(await table.locator('[title^="Mme Cliente numéro 0"]').count()).toBe(1);
    expect(await table.getByText(/^Mme Cliente numéro 0/).first().isVisible()).toBe(true);
    garderArtefact(`surface-commandes-liste-${largeur}.png`, await page.screenshot({ fullPage: true }));
    await page.context().close();
  });

  it('on a 360 px phone a row shows its client, the whole amount and the whole number, wrapped at its hyphens', async () => {
    const fiches = [
      commande(0, { prix_unitaire: 1350000, montant_total: 1350000, reste_a_payer: 1350000 }),
      commande(1),
      commande(2, { numero_commande: 'CMD-2026-ATELIER-NORD-000123', montant_total: 12345678 }),
    ];
    const page = await ouvrir(env.navigateur, env.site.url, 360, 780, fiches);
    await ouvrirCommandes(page, 360);
    const table = page.getByRole('table');
    await table.getByText('1 350 000', { exact: true }).first().waitFor();
    garderArtefact('surface-commandes-liste-360.png', await page.screenshot({ fullPage: true }));
    for (const texte of ['1 350 000', '12 345 678', 'CMD-2026-001', 'CMD-2026-ATELIER-NORD-000123', '29/11/2026']) {
      expect(await entier(page, texte), texte).toBe(true);
    }
    // The long number takes several lines, each ending at a hyphen; the ordinary one a single line.
    const lignes = (numero: string) =>
      table.getByText(numero, { exact: true }).evaluate((el) => {
        const r = document.createRange();
        r.selectNodeContents(el);
        return new Set([...r.getClientRects()].map((x) => Math.round(x.top))).size;
      });
    expect(await lignes('CMD-2026-ATELIER-NORD-000123')).toBeGreaterThan(1);
    expect(await lignes('CMD-2026-001')).toBe(1);
    expect(await table.getByText(/^Mme Cliente numéro 1/).isVisible()).toBe(true);
    expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
    await page.getByRole('button', { name: /^Actions pour CMD-2026-002 — Mme Cliente numéro 1/ }).waitFor();
    await page.context().close();
  });

  it.each([360, 800, 1024, 1366])('the form at %i px shows whole dates, number and choices', async (largeur) => {
    const page = await ouvrir(env.navigateur, env.site.url, largeur, largeur < 640 ? 780 : 768);
    await ouvrirCommandes(page, largeur);
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    await page.getByLabel(/^Cliente \/ Enfant/).waitFor();
    const coupes = await page.locator('.formulaire-module input.champ-boite, .formulaire-module select.champ-boite').evaluateAll((boites) =>
      boites
        .filter((b) => (b as HTMLInputElement).value !== '')
        .filter((b) => {
          if (b instanceof HTMLSelectElement) {
            // A select's chosen text against its own box, measured in its font.
            const ctx = document.createElement('canvas').getContext('2d')!;
            const st = getComputedStyle(b);
            ctx.font = `${st.fontWeight} ${st.fontSize} ${st.fontFamily}`;
            return ctx.measureText(b.selectedOptions[0]?.text ?? '').width > b.clientWidth - parseFloat(st.paddingLeft) - 16;
          }
          return b.scrollWidth > b.clientWidth;
        })
        .map((b) => b.getAttribute('aria-label') ?? b.id),
    );
    expect(coupes).toEqual([]);
    garderArtefact(`surface-commandes-formulaire-${largeur}.png`, await page.screenshot({ fullPage: true }));
    await page.context().close();
  });

  it('abandoning a new order forgets it, and the next one starts empty', async () => {
    const page = await ouvrir(env.navigateur, env.site.url, 1280);
    await ouvrirCommandes(page, 1280);
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    await page.getByLabel(/^Cliente \/ Enfant/).click();
    await page.keyboard.type('Mme Abandon');
    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    await page.getByRole('dialog', { name: 'Modifications non enregistrées' }).getByRole('button', { name: 'Abandonner' }).click();
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    expect(await page.getByLabel(/^Cliente \/ Enfant/).inputValue()).toBe('');

    // The same through the navigation guard's "Quitter sans enregistrer".
    await page.getByLabel(/^Cliente \/ Enfant/).click();
    await page.keyboard.type('Mme Garde');
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /^Fiches clientes/ }).click();
    await page.getByRole('dialog', { name: 'Quitter le formulaire en cours' }).getByRole('button', { name: 'Quitter sans enregistrer' }).click();
    await ouvrirCommandes(page, 1280);
    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    expect(await page.getByLabel(/^Cliente \/ Enfant/).inputValue()).toBe('');
    await page.context().close();
  });

  it('a PIN pasted as "12 34 56" keeps its six digits', async () => {
    const page = await ouvrir(env.navigateur, env.site.url, 1280);
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: env.site.url });
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    const pin = page.getByLabel(/^Code PIN/);
    await pin.waitFor();
    await page.evaluate(() => navigator.clipboard.writeText('12 34 56'));
    await pin.click();
    await page.keyboard.press('Control+V');
    expect(await pin.inputValue()).toBe('123456');
    await page.context().close();
  });

  it('imports a Windows-1252 CSV with its accents after showing the line to fix, and refuses a header it does not know', async () => {
    const page = await ouvrir(env.navigateur, env.site.url, 1280);
    await ouvrirCommandes(page, 1280);
    const cp1252 = (t: string) => Buffer.from(t, 'latin1');
    const entete = 'N° commande;Date dépôt tissu;Date essayage / livraison;Cliente / Enfant;Modèle / Tenue;Origine tissu;Nb tenues;Prix façon / tenue;Acompte versé;Paiement;Avancement atelier';
    const ligne = (n: string, cliente: string, tenues: string) =>
      `${n};01/12/2026;08/12/2026;${cliente};Kaba / Boubou cérémonie;Tissu apporté par cliente;${tenues};15000;5000;Espèces;En couture`;
    await page.getByLabel('Importer CSV').setInputFiles({
      name: 'commandes.csv', mimeType: 'text/csv',
      buffer: cp1252(`${entete}\r\n${ligne('CMD-9', 'Hélène Kaboré', '1')}\r\n${ligne('CMD-10', 'Aïcha Traoré', '1,5')}\r\n`),
    });
    const apercu = page.getByRole('dialog', { name: 'Aperçu de l’import CSV' });
    await apercu.getByText('Ligne 3').waitFor();
    expect(await apercu.getByText(/Encodage lu/).textContent()).toBe('Encodage lu\u00a0: Windows-1252.');
    await apercu.getByRole('button', { name: 'Importer la ligne valide' }).focus();
    await page.keyboard.press('Enter');
    await page.getByText('1 ligne(s) importée(s) depuis le fichier CSV. Encodage lu\u00a0: Windows-1252.').waitFor();
    await page.getByRole('table').getByText('Hélène Kaboré').waitFor();

    await page.getByLabel('Importer CSV').setInputFiles({ name: 'autre.csv', mimeType: 'text/csv', buffer: Buffer.from('Prénom;Ville\nAwa;Dakar\n') });
    await page.getByText(/^Aucune colonne de ce fichier ne correspond/).waitFor();
    expect(await page.getByText('1 élément', { exact: true }).isVisible()).toBe(true);
    await page.context().close();
  });
});
