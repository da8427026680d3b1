// Module-screen benchmark in Chromium: 20 000 orders in a real IndexedDB, the
// real screen, and the median time from an input to the painted frame.
// Returns true when something broke, never on speed.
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
const COMMANDES = 20_000;
const TOURS = 9;

const mediane = (t) => [...t].sort((a, b) => a - b)[Math.floor(t.length / 2)];

async function construire(dossier) {
  await build({
    configFile: false,
    logLevel: 'silent',
    plugins: [react()],
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      lib: { entry: join(ici, 'ecran-module-page.tsx'), formats: ['es'], fileName: () => 'page.js', cssFileName: 'page' },
      outDir: dossier,
      emptyOutDir: true,
      target: 'es2022',
    },
  });
}

async function servir(dossier) {
  const fichiers = await readdir(dossier);
  const css = fichiers.filter((f) => f.endsWith('.css')).map((f) => `<link rel="stylesheet" href="./${f}">`).join('');
  const page = `<!doctype html><html lang="fr"><meta charset="utf-8">${css}<body><div id="root"></div><script type="module" src="./page.js"></script></body></html>`;
  const serveur = createServer(async (req, res) => {
    const nom = (req.url ?? '/').split('?')[0].slice(1);
    if (fichiers.includes(nom)) {
      const type = extname(nom) === '.css' ? 'text/css' : 'text/javascript';
      res.writeHead(200, { 'content-type': type }).end(await readFile(join(dossier, nom)));
    } else if (nom === '') res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page);
    else res.writeHead(404).end();
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return serveur;
}

export async function executerBancEcranModule() {
  console.log(`Écran de module — ${COMMANDES} commandes, Chromium (IndexedDB réel), médiane de ${TOURS}`);
  if (!existsSync(CHROMIUM)) {
    console.log(`  Chromium absent (${CHROMIUM}) : mesure ignorée.`);
    return false;
  }
  const dossier = await mkdtemp(join(tmpdir(), 'korvel-banc-ecran-'));
  let serveur;
  let navigateur;
  try {
    await construire(dossier);
    serveur = await servir(dossier);
    const { chromium } = await import('playwright-core');
    navigateur = await chromium.launch({ executablePath: CHROMIUM, args: ARGS_CHROMIUM });
    const onglet = await navigateur.newPage({ viewport: { width: 1280, height: 900 } });
    onglet.on('pageerror', (e) => console.error('  erreur de page :', e.message));
    await onglet.goto(`http://127.0.0.1:${serveur.address().port}/`);
    await onglet.waitForFunction(() => typeof window.banc === 'object');
    const nombre = await onglet.evaluate((n) => window.banc.preparer(n), COMMANDES);
    if (nombre !== COMMANDES) throw new Error(`${nombre} commandes au lieu de ${COMMANDES}`);

    const mesures = { premiere: [], apresFond: [], fond: [], ouverture: [], recherche: [], tri: [], defilement: [] };
    // First opening after the page loads: the whole table comes from IndexedDB.
    for (let i = 0; i < 3; i++) {
      await onglet.reload();
      await onglet.waitForFunction(() => typeof window.banc === 'object');
      mesures.premiere.push(await onglet.evaluate(() => window.banc.ouvrir()));
    }
    // The application reads the lists in the background once the dashboard
    // shows; the first opening after that read.
    for (let i = 0; i < 3; i++) {
      await onglet.reload();
      await onglet.waitForFunction(() => typeof window.banc === 'object');
      mesures.fond.push(await onglet.evaluate(() => window.banc.precharger()));
      mesures.apresFond.push(await onglet.evaluate(() => window.banc.ouvrir()));
    }
    // Opening again, as when coming back to the module from another screen.
    for (let i = 0; i < TOURS; i++) mesures.ouverture.push(await onglet.evaluate(() => window.banc.ouvrir()));

    const recherche = onglet.getByRole('searchbox');
    for (let i = 0; i < TOURS; i++) {
      await recherche.fill('');
      await recherche.focus();
      await onglet.evaluate(() => void (window.mesure = window.banc.armer('input')));
      await onglet.keyboard.type('a');
      mesures.recherche.push(await onglet.evaluate(() => window.mesure));
    }
    await recherche.fill('');

    const entete = onglet.getByRole('button', { name: /^Cliente \/ Enfant/ });
    for (let i = 0; i < TOURS; i++) {
      await onglet.evaluate(() => void (window.mesure = window.banc.armer('click')));
      await entete.click();
      mesures.tri.push(await onglet.evaluate(() => window.mesure));
    }
    for (let i = 0; i < TOURS; i++) mesures.defilement.push(await onglet.evaluate(() => window.banc.defiler()));
    const rendues = await onglet.evaluate(() => window.banc.lignes());

    const ligne = (libelle, valeurs, but) => {
      const m = mediane(valeurs);
      console.log(`  ${libelle.padEnd(46)} ${`${m.toFixed(0)} ms`.padStart(12)}   objectif < ${String(but).padEnd(7)} ${m < but ? 'atteint' : 'NON ATTEINT'}`);
    };
    ligne("1re ouverture après chargement (lecture IDB)", mesures.premiere, 400);
    ligne('1re ouverture après la lecture de fond', mesures.apresFond, 400);
    console.log(`  lecture de fond par tranches (page libre entre elles) : ${mediane(mesures.fond).toFixed(0)} ms`);
    ligne("ouverture du module jusqu'à l'image", mesures.ouverture, 400);
    ligne('un caractère dans la recherche', mesures.recherche, 100);
    ligne('changement de tri (clic sur un en-tête)', mesures.tri, 100);
    ligne("défilement d'un écran", mesures.defilement, 100);
    console.log(`  lignes du tableau présentes dans la page : ${rendues} sur ${COMMANDES}`);
    return rendues === 0 || rendues >= COMMANDES;
  } finally {
    await navigateur?.close();
    serveur?.close();
    await rm(dossier, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  try {
    process.exit((await executerBancEcranModule()) ? 1 : 0);
  } catch (e) {
    console.error('Banc de l’écran de module interrompu :', e);
    process.exit(1);
  }
}
