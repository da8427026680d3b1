// `npm run bench`: bundles the store scenario with Vite, runs it in Node on
// fake-indexeddb, then in Debian's Chromium on real IndexedDB. Prints the
// numbers beside their goals; exits non-zero only if something broke.
import { createServer } from 'node:http';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';

const ici = dirname(fileURLToPath(import.meta.url));
const OPTIONS = { ecritures: 10_000, entreesJournal: 20_000 };
const CHROMIUM = process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium';
const ARGS_CHROMIUM = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];

async function construire(dossier) {
  await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      lib: { entry: join(ici, 'scenario.ts'), formats: ['es'], fileName: () => 'scenario.js' },
      outDir: dossier,
      emptyOutDir: true,
      minify: false,
      target: 'es2022',
    },
  });
  return join(dossier, 'scenario.js');
}

async function dansNode(fichier) {
  // The IndexedDB globals must exist before Dexie is evaluated.
  await import('fake-indexeddb/auto');
  const { executerBanc } = await import(pathToFileURL(fichier).href);
  return executerBanc(OPTIONS);
}

async function dansChromium(fichier) {
  if (!existsSync(CHROMIUM)) return null;
  const code = await readFile(fichier);
  const page =
    '<!doctype html><meta charset="utf-8"><script type="module">' +
    "import { executerBanc } from './scenario.js'; window.executerBanc = executerBanc;</script>";
  const serveur = createServer((req, res) => {
    if (req.url === '/scenario.js') res.writeHead(200, { 'content-type': 'text/javascript' }).end(code);
    else res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page);
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  const { chromium } = await import('playwright-core');
  const navigateur = await chromium.launch({ executablePath: CHROMIUM, args: ARGS_CHROMIUM });
  try {
    const onglet = await navigateur.newPage();
    await onglet.goto(`http://127.0.0.1:${serveur.address().port}/`);
    await onglet.waitForFunction(() => typeof window.executerBanc === 'function');
    return await onglet.evaluate((o) => window.executerBanc(o), OPTIONS);
  } finally {
    await navigateur.close();
    serveur.close();
  }
}

const f0 = (n) => n.toFixed(0);
function afficher(titre, r) {
  const ligne = (libelle, valeur, but, atteint) =>
    console.log(`  ${libelle.padEnd(46)} ${valeur.padStart(12)}   objectif ${but.padEnd(9)} ${atteint ? 'atteint' : 'NON ATTEINT'}`);
  console.log(titre);
  ligne(`enregistrerFiche (${r.ecritures} fiches, 1 par appel)`, `${f0(r.ecrituresParSeconde)} /s`, '≥ 500/s', r.ecrituresParSeconde >= 500);
  ligne(`chargement + tri par date (${r.ecritures} fiches)`, `${f0(r.chargementTriMs)} ms`, '< 300 ms', r.chargementTriMs < 300);
  ligne(`chargement + tri par nom, collation fr`, `${f0(r.chargementTriTexteMs)} ms`, '< 300 ms', r.chargementTriTexteMs < 300);
  ligne(`verifierJournal (${r.entreesJournal} entrées)`, `${f0(r.verificationMs)} ms`, '< 2 s', r.verificationMs < 2000);
  console.log(`  référence sans la base : ${f0(r.referenceTransactionsParSeconde)} transactions d'un put /s, getAll de la table ${f0(r.referenceGetAllMs)} ms`);
  console.log(`  entrées d'audit écrites avec les fiches : ${r.entreesJournalApresEcritures}; chaîne vérifiée intacte : ${r.journalIntact ? 'oui' : 'NON'}`);
}

const dossier = await mkdtemp(join(tmpdir(), 'korvel-banc-'));
let casse = false;
try {
  const fichier = await construire(dossier);
  const node = await dansNode(fichier);
  afficher('Base locale — Node + fake-indexeddb', node);
  casse ||= !node.journalIntact || node.entreesJournalApresEcritures !== node.ecritures;
  const navigateur = await dansChromium(fichier);
  if (navigateur) {
    afficher('Base locale — Chromium (IndexedDB réel)', navigateur);
    casse ||= !navigateur.journalIntact || navigateur.entreesJournalApresEcritures !== navigateur.ecritures;
  } else {
    console.log(`Chromium absent (${CHROMIUM}) : mesure navigateur ignorée.`);
  }
} catch (e) {
  console.error('Banc interrompu :', e);
  casse = true;
} finally {
  await rm(dossier, { recursive: true, force: true });
}
try {
  const { executerBancHachage } = await import('./hachage.mjs');
  casse = (await executerBancHachage()) || casse;
} catch (e) {
  console.error('Banc de hachage interrompu :', e);
  casse = true;
}
try {
  const { executerBancCadre } = await import('./cadre.mjs');
  casse = (await executerBancCadre()) || casse;
} catch (e) {
  console.error('Banc du cadre interrompu :', e);
  casse = true;
}
try {
  const { executerBancDocuments } = await import('./documents.mjs');
  casse = (await executerBancDocuments()) || casse;
} catch (e) {
  console.error('Banc documents interrompu :', e);
  casse = true;
}
try {
  const { executerBancEcranModule } = await import('./ecran-module.mjs');
  casse = (await executerBancEcranModule()) || casse;
} catch (e) {
  console.error("Banc de l'écran de module interrompu :", e);
  casse = true;
}
process.exit(casse ? 1 : 0);
