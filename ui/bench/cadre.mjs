// Frame benchmark, in Debian's Chromium: the dashboard recount on 10 000
// records (real IndexedDB), and a screen change from a side bar click to the
// updated page in the built interface. Returns true only when something broke.
import { createServer } from 'node:http';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const ici = dirname(fileURLToPath(import.meta.url));
const DIST = join(ici, '..', '..', 'dist');
const CHROMIUM = process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium';
const ARGS_CHROMIUM = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];
const FICHES = 10_000;
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png' };

function servir(dossier, extra = {}) {
  const serveur = createServer(async (req, res) => {
    const chemin = normalize(new URL(req.url ?? '/', 'http://x').pathname);
    if (extra[chemin]) return res.writeHead(200, { 'content-type': extra[chemin][0] }).end(extra[chemin][1]);
    const fichier = chemin === '/' ? '/index.html' : chemin;
    let contenu;
    try {
      contenu = await readFile(join(dossier, fichier));
    } catch {
      return res.writeHead(404).end();
    }
    res.writeHead(200, { 'content-type': TYPES[extname(fichier)] ?? 'application/octet-stream' }).end(contenu);
  });
  return new Promise((ok) => serveur.listen(0, '127.0.0.1', () => ok(serveur)));
}

async function comptage(navigateur) {
  const dossier = await mkdtemp(join(tmpdir(), 'korvel-banc-cadre-'));
  try {
    await build({
      configFile: false,
      logLevel: 'silent',
      build: {
        lib: { entry: join(ici, 'cadre-scenario.ts'), formats: ['es'], fileName: () => 'cadre.js' },
        outDir: dossier, emptyOutDir: true, minify: false, target: 'es2022',
      },
    });
    const page = '<!doctype html><meta charset="utf-8"><script type="module">' +
      "import { executerBancComptage } from './cadre.js'; window.executerBancComptage = executerBancComptage;</script>";
    const serveur = await servir(dossier, { '/': ['text/html; charset=utf-8', page] });
    try {
      const onglet = await navigateur.newPage();
      await onglet.goto(`http://127.0.0.1:${serveur.address().port}/`);
      await onglet.waitForFunction(() => typeof window.executerBancComptage === 'function');
      return await onglet.evaluate((fiches) => window.executerBancComptage({ fiches }), FICHES);
    } finally {
      serveur.close();
    }
  } finally {
    await rm(dossier, { recursive: true, force: true });
  }
}

async function navigation(navigateur) {
  if (!existsSync(join(DIST, 'index.html'))) return null;
  const serveur = await servir(DIST);
  try {
    const onglet = await navigateur.newPage({ viewport: { width: 1280, height: 800 } });
    await onglet.goto(`http://127.0.0.1:${serveur.address().port}/`);
    await onglet.waitForFunction(() => !document.querySelector('.chargement'));
    await onglet.evaluate(async () => {
      const db = await new Promise((ok, ko) => {
        const r = indexedDB.open('korvel_com_korvel_vestora');
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      await new Promise((ok) => {
        const tx = db.transaction('comptes', 'readwrite');
        tx.objectStore('comptes').put({ id: 'banc', identifiant: 'banc', role: 'proprietaire', actif: true });
        tx.oncomplete = ok;
      });
      db.close();
      sessionStorage.setItem('korvel-session-uid', 'banc');
    });
    await onglet.reload();
    await onglet.waitForSelector('.espace[data-ecran="accueil"]');
    // From the click to the page showing the new screen (the entry marked current).
    return await onglet.evaluate(async () => {
      const boutons = [...document.querySelectorAll('nav[aria-label="Navigation principale"] button')];
      const temps = [];
      for (let tour = 0; tour < 5; tour++) {
        for (const b of [...boutons.slice(6), boutons[0]]) {
          const t0 = performance.now();
          await new Promise((ok) => {
            const obs = new MutationObserver(() => {
              if (b.getAttribute('aria-current') === 'page') {
                obs.disconnect();
                ok();
              }
            });
            obs.observe(document.body, { subtree: true, attributes: true, childList: true });
            b.click();
          });
          temps.push(performance.now() - t0);
        }
      }
      temps.sort((a, b) => a - b);
      return { n: temps.length, medianeMs: temps[Math.floor(temps.length / 2)], pireMs: temps[temps.length - 1] };
    });
  } finally {
    serveur.close();
  }
}

export async function executerBancCadre() {
  console.log('Cadre de l’espace de travail — Chromium');
  if (!existsSync(CHROMIUM)) {
    console.log(`  Chromium absent (${CHROMIUM}) : mesure ignorée.`);
    return false;
  }
  const { chromium } = await import('playwright-core');
  const navigateur = await chromium.launch({ executablePath: CHROMIUM, args: ARGS_CHROMIUM });
  try {
    const ligne = (libelle, valeur, but, atteint) =>
      console.log(`  ${libelle.padEnd(46)} ${valeur.padStart(12)}   objectif ${but.padEnd(9)} ${atteint ? 'atteint' : 'NON ATTEINT'}`);
    const c = await comptage(navigateur);
    ligne(`recomptage du tableau de bord (${c.fiches} fiches)`, `${c.comptageMs.toFixed(0)} ms`, '< 300 ms', c.comptageMs < 300);
    const casse = c.total !== c.fiches - Math.ceil(c.fiches / 5 / 10) * 5;
    const n = await navigation(navigateur);
    if (n) {
      ligne(`changement d'écran (${n.n} clics, médiane)`, `${n.medianeMs.toFixed(1)} ms`, '< 50 ms', n.medianeMs < 50);
      console.log(`  pire changement d'écran : ${n.pireMs.toFixed(1)} ms`);
    } else {
      console.log('  interface non construite (dist/) : changement d’écran non mesuré.');
    }
    if (casse) console.log(`  COMPTAGE FAUX : ${c.total}`);
    return casse;
  } finally {
    await navigateur.close();
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancCadre()) ? 1 : 0);
}
