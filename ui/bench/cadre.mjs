// Frame benchmark, in Debian's Chromium: the dashboard counts on 10 000
// records (real IndexedDB), first read and recount, and a screen change from a side bar click to the
// updated page in the built interface. Returns true only when something broke.
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  avecChromium, chromiumAbsent, construire, dossierTemporaire, effacer, executerScenario, ligneResultat as ligne, servir,
} from './outils.mjs';

const DIST = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'dist');
const FICHES = 10_000;

async function comptage(navigateur) {
  const dossier = await dossierTemporaire('korvel-banc-cadre-');
  try {
    await construire('cadre-scenario.ts', dossier, 'cadre.js');
    return await executerScenario(navigateur, dossier, 'cadre.js', 'executerBancComptage', { fiches: FICHES });
  } finally {
    await effacer(dossier);
  }
}

async function navigation(navigateur) {
  if (!existsSync(join(DIST, 'index.html'))) return null;
  const site = await servir(DIST);
  try {
    const onglet = await navigateur.newPage({ viewport: { width: 1280, height: 800 } });
    await onglet.goto(site.url);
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
    const mesure = await onglet.evaluate(async () => {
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
    await onglet.close();
    return mesure;
  } finally {
    await site.fermer();
  }
}

export async function executerBancCadre() {
  console.log('Cadre de l’espace de travail — Chromium');
  if (chromiumAbsent()) return false;
  return avecChromium(async (navigateur) => {
    const c = await comptage(navigateur);
    console.log(`  premier comptage, lecture des ${c.fiches} fiches des cinq tables : ${c.premierComptageMs.toFixed(0)} ms`);
    ligne(`recomptage du tableau de bord (${c.fiches} fiches)`, `${c.comptageMs.toFixed(1)} ms`, '< 300 ms', c.comptageMs < 300);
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
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancCadre()) ? 1 : 0);
}
