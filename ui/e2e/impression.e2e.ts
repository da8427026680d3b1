// Printed lists and the A4 preview in Chromium: lines end only at spaces,
// amounts and dates stay whole, landscape prints on landscape paper, and the
// preview still closes with Escape after "Imprimer".
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
// @ts-expect-error plain ES module shared with the benchmark, without types
import { servirPageDocuments } from '../bench/documents.mjs';

const dossier = mkdtempSync(join(tmpdir(), 'korvel-e2e-impression-'));

/**
 * Cells whose text is laid out on a new line anywhere but after a space, and
 * unbreakable cells (amounts, dates, numbers) drawn on more than one line.
 * Runs in the page: reads each character's rectangle.
 */
function cellulesCassees(selecteur: string): string[] {
  const fautes: string[] = [];
  for (const cellule of document.querySelectorAll<HTMLElement>(selecteur)) {
    const car: { c: string; haut: number | null }[] = [];
    const parcours = document.createTreeWalker(cellule, NodeFilter.SHOW_TEXT);
    for (let n = parcours.nextNode() as Text | null; n; n = parcours.nextNode() as Text | null) {
      for (let i = 0; i < n.data.length; i++) {
        const r = document.createRange();
        r.setStart(n, i);
        r.setEnd(n, i + 1);
        const rect = r.getClientRects()[0];
        car.push({ c: n.data[i], haut: rect && rect.width > 0 ? rect.top : null });
      }
    }
    let precedent: number | null = null;
    let lignes = 1;
    car.forEach(({ c, haut }, i) => {
      // An ordinary space may end a line; a no-break space may not.
      if (haut === null || c === ' ' || c === '\n') return;
      if (precedent !== null && Math.abs(haut - precedent) > 2) {
        lignes++;
        if (car[i - 1].c !== ' ') fautes.push(`${cellule.textContent} (coupé avant « ${car.slice(i, i + 6).map((x) => x.c).join('')} »)`);
      }
      precedent = haut;
    });
    if (cellule.classList.contains('insecable') || cellule.classList.contains('feuille-insecable')) {
      if (lignes > 1) fautes.push(`${cellule.textContent} (sur ${lignes} lignes)`);
    }
  }
  return fautes;
}

describe('impression et aperçu A4 (Chromium)', () => {
  const env = chromiumSurSite(servirPageDocuments, 120_000);
  let page: Page;
  const erreurs: string[] = [];

  beforeAll(async () => {
    page = await env.navigateur.newPage({ viewport: { width: 1280, height: 900 } });
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(env.site.url);
    await page.waitForFunction(() => typeof window.documents === 'object');
  });

  it.each([
    ['portrait', 703],
    ['landscape', 1047],
  ] as const)('prints 40 orders in %s with no cell broken inside a word, numbered by the printer', async (orientation, largeur) => {
    const html = await page.evaluate(([n, o]) => window.documents.pageImprimee(n, o), [40, orientation] as const);
    // The page at the printable width of A4 less its margins, as the printer lays it out.
    const feuille = await env.navigateur.newPage({ viewport: { width: largeur, height: 900 } });
    try {
      await feuille.setContent(html);
      await feuille.emulateMedia({ media: 'print' });
      expect(await feuille.locator('tbody tr').count()).toBe(41);
      expect(await feuille.evaluate(cellulesCassees, 'th, td')).toEqual([]);
      // The same check sees the fault the page used to have.
      await feuille.addStyleTag({ content: 'th,td{overflow-wrap:anywhere!important;white-space:normal!important}.mot{white-space:normal!important}' });
      expect((await feuille.evaluate(cellulesCassees, 'th, td')).length).toBeGreaterThan(0);

      await feuille.setContent(html);
      const pdf = join(dossier, `liste-${orientation}.pdf`);
      writeFileSync(pdf, await feuille.pdf({ preferCSSPageSize: true, printBackground: true }));
      const infos = execFileSync('pdfinfo', [pdf]).toString();
      const [, l, h] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(infos)!.map(Number);
      expect(l > h ? 'landscape' : 'portrait').toBe(orientation);
      const pages = Number(/Pages:\s+(\d+)/.exec(infos)?.[1]);
      expect(pages).toBeGreaterThan(1);
      const texte = execFileSync('pdftotext', ['-layout', pdf, '-']).toString();
      expect(texte).toContain(`Page ${pages} / ${pages}`);
      expect(texte).toContain('Page 1 / ');
      execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf, join(dossier, orientation)]);
      garderArtefact(`documents/impression-${orientation}-page1.png`, execFileSync('cat', [join(dossier, `${orientation}.png`)]));
    } finally {
      await feuille.close();
    }
  });

  it.each(['portrait', 'landscape'] as const)('shows 40 long orders in the %s preview with no cell broken inside a word', async (orientation) => {
    await page.evaluate(([n, o]) => window.documents.ouvrirApercu(n, o, true), [40, orientation] as const);
    const dialogue = page.getByRole('dialog');
    await dialogue.locator('.feuille-a4 tbody tr').first().waitFor();
    expect(await page.evaluate(cellulesCassees, '.feuille-a4 th, .feuille-a4 td')).toEqual([]);
    garderArtefact(`documents/apercu-liste-${orientation}.png`, await page.screenshot());
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
  });

  it('closes the preview with Escape after "Imprimer", once the print frame is gone', async () => {
    await page.evaluate(() => window.documents.ouvrirApercu(12, 'landscape'));
    const dialogue = page.getByRole('dialog');
    await dialogue.getByRole('button', { name: 'Imprimer' }).click();
    await expect.poll(() => page.locator('iframe').count()).toBe(1);
    await expect.poll(() => page.locator('iframe').count(), { timeout: 15_000 }).toBe(0);
    expect(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'))).toBe(true);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    expect(erreurs).toEqual([]);
  });
});
