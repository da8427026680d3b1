// Documents benchmark in Chromium: PDF of long lists and page switching in the
// A4 preview. Returns true when something broke, never on speed.
import { fileURLToPath } from 'node:url';
import { avecChromium, chromiumAbsent, ligneResultat, mediane, servirPage, ouvrirOngletBanc } from './outils.mjs';

const TOURS = 5;

/** Builds the documents page (shared with the browser tests) and serves it on loopback. */
export const servirPageDocuments = () => servirPage('documents-page.tsx', 'korvel-documents-', 'Documents');

export async function executerBancDocuments() {
  console.log(`Documents A4 — Chromium, médiane de ${TOURS}`);
  if (chromiumAbsent()) return false;
  const page = await servirPageDocuments();
  try {
    return await avecChromium((navigateur) => mesurer(navigateur, page.url));
  } catch (e) {
    console.error('  Banc documents interrompu :', e);
    return true;
  } finally {
    await page.fermer();
  }
}

async function mesurer(navigateur, url) {
  const onglet = await ouvrirOngletBanc(navigateur, url, { nom: 'documents' });
  const premier = await onglet.evaluate(() => window.documents.pdf(10, 'portrait'));
  // Labels here run longer than the other benchmarks'.
  // Long tasks are reported from 50 ms: none at all reads "< 50 ms".
  const ligne = (libelle, ms, but) =>
    ligneResultat(libelle, ms === 0 ? '< 50 ms' : `${ms.toFixed(0)} ms`, but === undefined ? '—' : `< ${but} ms`, but === undefined ? undefined : ms < but, 49);
  ligne('premier PDF (chargement du moteur et des polices)', premier.ms);
  await onglet.evaluate(() => window.documents.pdf(10, 'portrait', true));
  for (const [n, o, but] of [[1000, 'landscape', 2000], [5000, 'landscape', undefined]]) {
    const temps = [];
    const taches = [];
    let octets = 0;
    for (let i = 0; i < (n > 1000 ? 3 : TOURS); i++) {
      const r = await onglet.evaluate(([a, b]) => window.documents.pdf(a, b), [n, o]);
      temps.push(r.ms);
      taches.push(r.tacheMax);
      octets = r.octets;
    }
    ligne(`PDF liste ${n} lignes paysage (${(octets / 1024).toFixed(0)} Kio)`, mediane(temps), but);
    ligne(`  page figée au plus (travailleur)`, mediane(taches), 200);
  }
  // The same 5 000 rows rendered on the page, as where no worker can start.
  const surPage = [];
  for (let i = 0; i < 3; i++) surPage.push((await onglet.evaluate(() => window.documents.pdf(5000, 'landscape', true))).tacheMax);
  ligne('  page figée au plus (rendu sur la page, 5 000)', mediane(surPage));
  await onglet.evaluate(() => window.documents.ouvrirApercu(1000, 'landscape'));
  const pages = [];
  for (let i = 0; i < 20; i++) pages.push(await onglet.evaluate(() => window.documents.pageSuivante()));
  ligne('aperçu 1 000 lignes : page suivante peinte', mediane(pages), 100);
  return false;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancDocuments()) ? 1 : 0);
}
