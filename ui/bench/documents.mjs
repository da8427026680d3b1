// Documents benchmark in Chromium: PDF of long lists and page switching in the
// A4 preview. Returns true when something broke, never on speed.
import { createServer } from 'node:http';
import { existsSync } from 'node:fs';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import react from '@vitejs/plugin-react';

const ici = dirname(fileURLToPath(import.meta.url));
const CHROMIUM = process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium';
const ARGS_CHROMIUM = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];
const TOURS = 5;
const mediane = (t) => [...t].sort((a, b) => a - b)[Math.floor(t.length / 2)];

async function construirePage(dossier) {
  await build({
    configFile: false,
    logLevel: 'silent',
    mode: 'production',
    plugins: [react()],
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      lib: { entry: join(ici, 'documents-page.tsx'), formats: ['es'], fileName: () => 'page.js', cssFileName: 'page' },
      outDir: dossier,
      emptyOutDir: true,
      target: 'es2022',
    },
  });
}

/** Builds the documents page into a temporary folder and serves it on loopback. */
export async function servirPageDocuments() {
  const dossier = await mkdtemp(join(tmpdir(), 'korvel-documents-'));
  // Under the test runner NODE_ENV is "test", which would give the page React's
  // development JSX runtime; the page is built as it ships.
  const envPrecedent = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  try {
    await construirePage(dossier);
  } finally {
    if (envPrecedent === undefined) delete process.env.NODE_ENV;
    else process.env.NODE_ENV = envPrecedent;
  }
  const fichiers = await readdir(dossier);
  const css = fichiers.filter((f) => f.endsWith('.css')).map((f) => `<link rel="stylesheet" href="./${f}">`).join('');
  const page = `<!doctype html><html lang="fr"><meta charset="utf-8"><title>Documents</title>${css}<body><div id="root"></div><script type="module" src="./page.js"></script></body></html>`;
  const serveur = createServer(async (req, res) => {
    const nom = (req.url ?? '/').split('?')[0].slice(1);
    if (fichiers.includes(nom)) {
      const type = extname(nom) === '.css' ? 'text/css' : 'text/javascript';
      res.writeHead(200, { 'content-type': type }).end(await readFile(join(dossier, nom)));
    } else if (nom === '') res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page);
    else res.writeHead(404).end();
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return {
    url: `http://127.0.0.1:${serveur.address().port}/`,
    fermer: async () => {
      await new Promise((ok) => serveur.close(ok));
      await rm(dossier, { recursive: true, force: true });
    },
  };
}

export async function executerBancDocuments() {
  console.log(`Documents A4 — Chromium, médiane de ${TOURS}`);
  if (!existsSync(CHROMIUM)) {
    console.log(`  Chromium absent (${CHROMIUM}) : mesure ignorée.`);
    return false;
  }
  const page = await servirPageDocuments();
  const { chromium } = await import('playwright-core');
  const navigateur = await chromium.launch({ executablePath: CHROMIUM, args: ARGS_CHROMIUM });
  try {
    const onglet = await navigateur.newPage({ viewport: { width: 1280, height: 900 } });
    await onglet.goto(page.url);
    await onglet.waitForFunction(() => typeof window.documents === 'object');
    const premier = await onglet.evaluate(() => window.documents.pdf(10, 'portrait'));
    const ligne = (libelle, ms, but) =>
      console.log(`  ${libelle.padEnd(52)} ${`${ms.toFixed(0)} ms`.padStart(9)}   objectif ${but === undefined ? '—' : `< ${but} ms`}  ${but === undefined ? '' : ms < but ? 'atteint' : 'NON ATTEINT'}`);
    ligne('premier PDF (chargement du moteur et des polices)', premier.ms);
    for (const [n, o, but] of [[1000, 'landscape', 2000], [5000, 'landscape', undefined]]) {
      const temps = [];
      let octets = 0;
      for (let i = 0; i < (n > 1000 ? 3 : TOURS); i++) {
        const r = await onglet.evaluate(([a, b]) => window.documents.pdf(a, b), [n, o]);
        temps.push(r.ms);
        octets = r.octets;
      }
      ligne(`PDF liste ${n} lignes paysage (${(octets / 1024).toFixed(0)} Kio)`, mediane(temps), but);
    }
    await onglet.evaluate(() => window.documents.ouvrirApercu(1000, 'landscape'));
    const pages = [];
    for (let i = 0; i < 20; i++) pages.push(await onglet.evaluate(() => window.documents.pageSuivante()));
    ligne('aperçu 1 000 lignes : page suivante peinte', mediane(pages), 100);
    return false;
  } catch (e) {
    console.error('  Banc documents interrompu :', e);
    return true;
  } finally {
    await navigateur.close();
    await page.fermer();
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancDocuments()) ? 1 : 0);
}
