// Renders the maker's artwork (public/medias/editeur/*.svg) to the PNG files
// the certificate PDFs embed, at print resolution (about 300 dpi at the size
// they are printed). Run it again after changing a drawing:
//   node scripts/medias-editeur.mjs
// Uses Debian's Chromium through playwright-core; never a downloaded browser.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const dossier = join(dirname(fileURLToPath(import.meta.url)), '..', 'public', 'medias', 'editeur');

// Printed sizes: logo 120 × 60 pt, signature 118 × 76 pt, stamp 94 × 94 pt.
export const RENDUS = [
  { nom: 'logo-korvel', largeur: 720, hauteur: 360 },
  { nom: 'signature-manager', largeur: 600, hauteur: 380 },
  { nom: 'cachet-korvel', largeur: 600, hauteur: 600 },
];

const navigateur = await chromium.launch({
  executablePath: process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  for (const { nom, largeur, hauteur } of RENDUS) {
    const page = await navigateur.newPage({ viewport: { width: largeur, height: hauteur }, deviceScaleFactor: 1 });
    const svg = readFileSync(join(dossier, `${nom}.svg`)).toString('base64');
    await page.setContent(
      `<style>html,body{margin:0;background:transparent}img{display:block}</style>` +
        `<img src="data:image/svg+xml;base64,${svg}" width="${largeur}" height="${hauteur}">`,
    );
    await page.locator('img').evaluate((img) => img.decode());
    await page.screenshot({ path: join(dossier, `${nom}.png`), omitBackground: true, clip: { x: 0, y: 0, width: largeur, height: hauteur } });
    await page.close();
    console.log(`${nom}.png ${largeur}×${hauteur}`);
  }
} finally {
  await navigateur.close();
}
