// Plumbing shared by the benchmark runners: a page or scenario bundled with
// Vite, served on a loopback port, Debian's Chromium, medians and the result
// line printed beside its goal.
import { createServer } from 'node:http';
import { existsSync } from 'node:fs';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import react from '@vitejs/plugin-react';

const ici = dirname(fileURLToPath(import.meta.url));

export const CHROMIUM = process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium';
export const ARGS_CHROMIUM = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];

export { mediane } from './mediane.mjs';

/** `  label   value   objectif goal verdict`; no verdict when `atteint` is undefined. */
export function ligneResultat(libelle, valeur, but, atteint, largeurLibelle = 46) {
  const verdict = atteint === undefined ? '' : atteint ? 'atteint' : 'NON ATTEINT';
  console.log(`  ${libelle.padEnd(largeurLibelle)} ${valeur.padStart(12)}   objectif ${but.padEnd(9)} ${verdict}`);
}

export const chromiumPresent = () => existsSync(CHROMIUM);

/** Prints why a Chromium measure is skipped; true when there is no browser. */
export function chromiumAbsent() {
  if (chromiumPresent()) return false;
  console.log(`  Chromium absent (${CHROMIUM}) : mesure ignorée.`);
  return true;
}

/** Runs `f` with Debian's Chromium, closed afterwards whatever happens. */
export async function avecChromium(f) {
  const { chromium } = await import('playwright-core');
  const navigateur = await chromium.launch({ executablePath: CHROMIUM, args: ARGS_CHROMIUM });
  try {
    return await f(navigateur);
  } finally {
    await navigateur.close();
  }
}

export const dossierTemporaire = (prefixe) => mkdtemp(join(tmpdir(), prefixe));
export const effacer = (dossier) => rm(dossier, { recursive: true, force: true });

/**
 * Bundles `entree` (relative to bench/) as one ES module in `dossier`. React
 * pages are built as they ship; plain scenarios stay unminified.
 */
export async function construire(entree, dossier, fichier, { react: avecReact = false } = {}) {
  const lib = { entry: join(ici, entree), formats: ['es'], fileName: () => fichier };
  if (!avecReact) {
    await build({
      configFile: false,
      logLevel: 'silent',
      build: { lib, outDir: dossier, emptyOutDir: true, minify: false, target: 'es2022' },
    });
    return join(dossier, fichier);
  }
  // Under the test runner NODE_ENV is "test", which would give the page React's
  // development JSX runtime.
  const envPrecedent = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  try {
    await build({
      configFile: false,
      logLevel: 'silent',
      mode: 'production',
      plugins: [react()],
      define: { 'process.env.NODE_ENV': '"production"' },
      // As in the application: the PDF worker loads its engine in chunks.
      worker: { format: 'es' },
      // A profiled run (KORVEL_PROFIL) keeps the names readable.
      build: { lib: { ...lib, cssFileName: 'page' }, outDir: dossier, emptyOutDir: true, target: 'es2022', minify: !process.env.KORVEL_PROFIL },
    });
  } finally {
    if (envPrecedent === undefined) delete process.env.NODE_ENV;
    else process.env.NODE_ENV = envPrecedent;
  }
  return join(dossier, fichier);
}

/** Page that imports one export of the bundled scenario and puts it on `window`. */
export const pageScenario = (fichier, nom) =>
  '<!doctype html><meta charset="utf-8"><script type="module">' +
  `import { ${nom} } from './${fichier}'; window.${nom} = ${nom};</script>`;

/** Page that mounts a bundled React page (`page.js` and its style sheets) on #root. */
export async function pageReact(dossier, titre) {
  const css = (await readdir(dossier))
    .filter((f) => f.endsWith('.css'))
    .map((f) => `<link rel="stylesheet" href="./${f}">`)
    .join('');
  const t = titre === undefined ? '' : `<title>${titre}</title>`;
  return `<!doctype html><html lang="fr"><meta charset="utf-8">${t}${css}<body><div id="root"></div><script type="module" src="./page.js"></script></body></html>`;
}

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png' };

/** Serves `dossier` on loopback; `/` answers `accueil` when given, else index.html. */
export async function servir(dossier, accueil) {
  const serveur = createServer(async (req, res) => {
    const chemin = normalize(new URL(req.url ?? '/', 'http://x').pathname);
    if (chemin === '/' && accueil !== undefined) return res.writeHead(200, { 'content-type': TYPES['.html'] }).end(accueil);
    const fichier = chemin === '/' ? '/index.html' : chemin;
    let contenu;
    try {
      contenu = await readFile(join(dossier, fichier));
    } catch {
      return res.writeHead(404).end();
    }
    res.writeHead(200, { 'content-type': TYPES[extname(fichier)] ?? 'application/octet-stream' }).end(contenu);
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${serveur.address().port}/`,
    fermer: () => new Promise((ok) => serveur.close(ok)),
  };
}

/** Builds a React page (`entree`) into a temporary folder and serves it on loopback. */
export async function servirPage(entree, prefixe, titre) {
  const dossier = await dossierTemporaire(prefixe);
  try {
    await construire(entree, dossier, 'page.js', { react: true });
    const site = await servir(dossier, await pageReact(dossier, titre));
    return {
      url: site.url,
      fermer: async () => {
        await site.fermer();
        await effacer(dossier);
      },
    };
  } catch (e) {
    await effacer(dossier);
    throw e;
  }
}

/**
 * Serves a bundled scenario, opens it in `navigateur` and returns what its
 * export `nom` resolves to when called with `arg`.
 */
export async function executerScenario(navigateur, dossier, fichier, nom, arg) {
  const site = await servir(dossier, pageScenario(fichier, nom));
  let onglet;
  try {
    onglet = await navigateur.newPage();
    await onglet.goto(site.url);
    await onglet.waitForFunction((n) => typeof window[n] === 'function', nom);
    return await onglet.evaluate(([n, a]) => window[n](a), [nom, arg]);
  } finally {
    // The tab goes first so that the server has no open connection to wait for.
    await onglet?.close();
    await site.fermer();
  }
}

/**
 * A tab on a benchmark page, once the page has set `window[nom]` up; page
 * errors are printed and passed to `surErreur`.
 */
export async function ouvrirOngletBanc(navigateur, url, { largeur = 1280, hauteur = 900, nom = 'banc', surErreur } = {}) {
  const onglet = await navigateur.newPage({ viewport: { width: largeur, height: hauteur } });
  onglet.on('pageerror', (e) => {
    console.error('  erreur de page :', e.message);
    surErreur?.(e);
  });
  await onglet.goto(url);
  await attendreBanc(onglet, nom);
  return onglet;
}

/** Waits until the benchmark page has set `window[nom]` up. */
export const attendreBanc = (onglet, nom = 'banc') => onglet.waitForFunction((n) => typeof window[n] === 'object', nom);

/** Loads the benchmark page again: nothing kept in memory from the last measure. */
export async function rechargerBanc(onglet, nom = 'banc') {
  await onglet.reload();
  await attendreBanc(onglet, nom);
}

/** Serves a bench page, runs `mesurer(navigateur, url)` in Chromium, then stops the page's server. */
export async function mesurerSurPage(entree, prefixe, titre, mesurer) {
  if (chromiumAbsent()) return false;
  const page = await servirPage(entree, prefixe, titre);
  try {
    return await avecChromium((navigateur) => mesurer(navigateur, page.url));
  } finally {
    await page.fermer();
  }
}
