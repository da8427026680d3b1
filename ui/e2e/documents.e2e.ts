// A4 documents in Chromium: PDF files through the browser-download fallback,
// the preview laid out for real, and the printable page in its hidden frame.
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
// @ts-expect-error plain ES module shared with the benchmark, without types
import { servirPageDocuments } from '../bench/documents.mjs';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-e2e-documents-'));

describe('documents A4 (Chromium)', () => {
  // The page is built with Vite before it is served.
  const env = chromiumSurSite(servirPageDocuments, 120_000);
  let page: Page;
  const erreurs: string[] = [];

  beforeAll(async () => {
    page = await env.navigateur.newPage({ viewport: { width: 1000, height: 800 }, acceptDownloads: true });
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(env.site.url);
    await page.waitForFunction(() => typeof window.documents === 'object');
  });

  async function telecharger(action: () => Promise<unknown>): Promise<{ nom: string; chemin: string; resultat: unknown }> {
    const [telechargement, resultat] = await Promise.all([page.waitForEvent('download'), action()]);
    const chemin = join(dossier, telechargement.suggestedFilename());
    await telechargement.saveAs(chemin);
    return { nom: telechargement.suggestedFilename(), chemin, resultat };
  }

  it('downloads a two-page list PDF with the Roboto faces, rendered in the worker, when no host is present', async () => {
    const { nom, chemin, resultat } = await telecharger(() => page.evaluate(() => window.documents.exporter(45)));
    // A worker that failed would have been ended, the file made on the page.
    expect(page.workers().map((w) => new URL(w.url()).pathname)).toEqual([expect.stringMatching(/^\/assets\/rendu-pdf\.worker-[\w-]+\.js$/)]);
    expect(nom).toBe('module1-portrait-test.pdf');
    expect(resultat).toEqual({ ok: true, message: 'Fichier « module1-portrait-test.pdf » téléchargé.' });
    const texte = execFileSync('pdftotext', ['-layout', chemin, '-']).toString();
    expect(texte).toContain('ÉTAT — COMMANDES & TENUES');
    expect(texte).toContain('Cliente <45> & fille');
    expect(texte).toContain('Page 1 sur 2');
    expect(texte).toContain('Page 2 sur 2');
    const polices = execFileSync('pdffonts', [chemin]).toString();
    for (const face of ['Regular', 'Medium', 'Italic', 'MediumItalic']) expect(polices).toContain(`Roboto-${face} `);
    garderArtefact('documents/navigateur-liste.pdf', execFileSync('cat', [chemin]));
  });

  it('downloads the blank orders form as one landscape page', async () => {
    const { nom, chemin } = await telecharger(() => page.evaluate(() => window.documents.vierge()));
    expect(nom).toBe('fiche-vierge-module1-landscape.pdf');
    const infos = execFileSync('pdfinfo', [chemin]).toString();
    expect(infos).toMatch(/Pages:\s+1\n/);
    expect(infos).toMatch(/Page size:\s+841\.89 x 595\.28/);
  });

  it('lays the preview out at the stage width and re-paginates on orientation change', async () => {
    await page.setViewportSize({ width: 800, height: 800 });
    await page.evaluate(() => window.documents.ouvrirApercu(35, 'portrait'));
    const dialogue = page.getByRole('dialog');
    await dialogue.getByText('Page 1 / 3', { exact: true }).waitFor();
    const zoom = async () => Number((await dialogue.locator('.apercu-zoom').textContent())!.replace(' %', '')) / 100;
    const largeurCadre = () => dialogue.locator('.apercu-cadre').evaluate((e) => e.getBoundingClientRect().width);
    const z = await zoom();
    expect(z).toBeGreaterThan(0.5);
    expect(z).toBeLessThan(1);
    const echelle = Number(/scale\(([\d.]+)\)/.exec((await dialogue.locator('.apercu-echelle').getAttribute('style'))!)![1]);
    expect(await largeurCadre()).toBe(Math.ceil(794 * echelle));
    expect(Math.round(echelle * 100) / 100).toBe(z);

    await page.setViewportSize({ width: 600, height: 800 });
    await expect.poll(zoom, { timeout: 10_000 }).toBeLessThan(z);

    await dialogue.getByRole('button', { name: 'Suiv.' }).click();
    await dialogue.getByRole('button', { name: 'Suiv.' }).click();
    await dialogue.getByText('TOTAL (35)').waitFor();
    garderArtefact('documents/apercu-portrait-page3.png', await page.screenshot());
    await dialogue.getByRole('radio', { name: 'Paysage' }).click();
    await dialogue.getByText('Page 1 / 4', { exact: true }).waitFor();
    expect(await dialogue.getByRole('button', { name: 'Largeur' }).getAttribute('aria-pressed')).toBe('true');
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    await page.setViewportSize({ width: 1000, height: 800 });
  });

  it('prints from a hidden frame holding the escaped page', async () => {
    const resultat = await page.evaluate(() => window.documents.imprimer());
    expect(resultat).toEqual({ ok: true, message: "Aperçu d'impression A4 envoyé vers l'imprimante." });
    const cadre = page.frameLocator('iframe[title]');
    expect(await cadre.locator('h1').textContent()).toBe('BON <SCRIPT>&"');
    expect(await cadre.locator('script').count()).toBe(0);
    // The page number comes from the printer's counter, not from the page's own text.
    expect(await cadre.locator('.pied').textContent()).toBe('A4 Portrait');
    await expect.poll(() => page.locator('iframe').count(), { timeout: 15_000 }).toBe(0);
    expect(erreurs).toEqual([]);
  });
});
