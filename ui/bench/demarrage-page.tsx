// Page of the start-up benchmark: the real application (controller, frame,
// dashboard, module screen) on a real IndexedDB holding many orders, with the
// IndexedDB API wrapped so that every record it hands out is counted. Reports
// numbers; never judges them.
import { createRoot } from 'react-dom/client';
import '../src/styles.css';
import { compterLecturesIdb } from '../src/core/source/compteur-lectures';
import { BaseLocale } from '../src/core/base-locale';
import { App } from '../src/app/app';
import { Controleur } from '../src/app/controleur/controleur';
import { CLE_SESSION } from '../src/access/session';
import { comptagesConnus } from '../src/core/comptages';
import { moduleCommandes as module1 } from './commandes';
import { apresPeinture, commandeStockee, remplirTable } from './semis';

// Before any read: every record IndexedDB delivers from here on is counted.
const lectures = compterLecturesIdb();
const NOM_BASE = 'banc-demarrage';
const base = new BaseLocale(NOM_BASE);
let controleur: Controleur | undefined;

/** Fills the orders table and opens a session for an owner account. */
async function preparer(n: number): Promise<number> {
  await base.open();
  await remplirTable(base, module1.table, n, commandeStockee);
  await base.comptes.put({ id: 'banc', identifiant: 'banc', nom_complet: 'Banc', role: 'proprietaire', actif: true });
  const total = await base.table(module1.table).count();
  base.close();
  return total;
}

/** A bare getAll of the orders table on its own connection: the yardstick of every ratio. */
async function reference(): Promise<{ ms: number; fiches: number }> {
  const db = await new Promise<IDBDatabase>((ok, ko) => {
    const r = indexedDB.open(NOM_BASE);
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });
  try {
    const debut = performance.now();
    const fiches = await new Promise<number>((ok, ko) => {
      const r = db.transaction(module1.table, 'readonly').objectStore(module1.table).getAll();
      r.onsuccess = () => ok((r.result as unknown[]).length);
      r.onerror = () => ko(r.error);
    });
    return { ms: performance.now() - debut, fiches };
  } finally {
    db.close();
  }
}

const lignes = () => document.querySelectorAll('tbody tr[data-ligne]').length;
/** The rows on show are the first screen kept from the last start-up, the list still being read. */
const premierEcran = () => document.querySelector('.table-defilante[aria-busy]') !== null;
/** What the first rows say, and the count. */
const texteEcran = () =>
  [...document.querySelectorAll('tbody tr[data-ligne]')].slice(0, 12).map((l) => l.textContent).join('\n') +
  (document.querySelector('.entete-module-compte')?.textContent ?? '');

/**
 * Starts the application as a user does (session open), then opens the
 * orders list as soon as the workspace shows, as a user who goes straight
 * to it.
 */
async function demarrerPuisOuvrir() {
  sessionStorage.setItem(CLE_SESSION, 'banc');
  lectures.remettre();
  // The longest task the page ran from start-up to the rows: what a user
  // clicking or scrolling meanwhile would wait for at most.
  let blocMaxMs = 0;
  const retenirTaches = (taches: PerformanceEntryList) => {
    for (const t of taches) blocMaxMs = Math.max(blocMaxMs, t.duration);
  };
  const observateur = new PerformanceObserver((l) => retenirTaches(l.getEntries()));
  observateur.observe({ type: 'longtask' });
  const debut = performance.now();
  performance.mark('banc: démarrage');
  controleur = new Controleur(base);
  createRoot(document.getElementById('root')!).render(<App controleur={controleur} />);
  const espace = await apresPeinture(() => document.querySelector('.espace[data-ecran="accueil"]') !== null);
  const clic = performance.now();
  performance.mark('banc: ouverture demandée');
  controleur.ouvrirModule('module1');
  const liste = await apresPeinture(() => lignes() > 0);
  const retenu = premierEcran();
  const vuAuDebut = texteEcran();
  performance.mark('banc: lignes peintes');
  // The whole list in, its rows live (the same moment when no first screen was kept).
  const entiere = await apresPeinture(() => lignes() > 0 && !premierEcran());
  performance.mark('banc: liste entière');
  const vuALaFin = texteEcran();
  retenirTaches(observateur.takeRecords());
  observateur.disconnect();
  const c = controleur;
  const lues = lectures.parTable(module1.table);
  const { demande, livraison } = lectures.moments(module1.table);
  // The counts carry on with the other tables; the orders must not be read again.
  await new Promise<void>((ok) => {
    const attendre = () => (comptagesConnus(c.etat.comptages) ? ok() : setTimeout(attendre, 20));
    attendre();
  });
  return {
    espaceMs: espace - debut,
    ouvertureMs: liste - clic,
    premierEcran: retenu,
    // The first screen kept shows what the list then shows.
    memeEcran: vuAuDebut === vuALaFin,
    entiereMs: entiere - clic,
    listeDepuisDebutMs: liste - debut,
    // Where the time goes: the table's read (its first request to its last
    // records), and the page's work from those records to the rows painted.
    lectureDemandeeMs: (demande ?? NaN) - debut,
    lectureMs: (livraison ?? NaN) - (demande ?? NaN),
    apresLectureMs: entiere - (livraison ?? NaN),
    blocMaxMs,
    luesOuverture: lues,
    luesFinComptage: lectures.parTable(module1.table),
    compte: document.querySelector('.entete-module-compte')?.textContent ?? '',
    comptage: c.etat.comptages.module1,
  };
}

/** Edits the first order and saves it unchanged: from the press to the list painted again. */
async function enregistrer() {
  const modifier = document.querySelector<HTMLButtonElement>('tbody tr[data-ligne] button[aria-label^="Modifier "]');
  if (!modifier) throw new Error('bouton Modifier introuvable');
  modifier.click();
  await apresPeinture(() => findButton('Mettre à jour') !== undefined);
  const bouton = findButton('Mettre à jour');
  if (!bouton) throw new Error('bouton Mettre à jour introuvable');
  lectures.remettre();
  const debut = performance.now();
  bouton.click();
  const fin = await apresPeinture(() => document.querySelector('input[type="search"]') !== null && lignes() > 0);
  return { ms: fin - debut, lues: lectures.parTable(module1.table), compte: document.querySelector('.entete-module-compte')?.textContent ?? '' };
}

function findButton(texte: string): HTMLButtonElement | undefined {
  return [...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent?.trim() === texte);
}

/** The page's performance marks and measures since its load, by time: [name, ms]. */
function marques(): [string, number][] {
  return performance
    .getEntries()
    .filter((e) => e.entryType === 'mark' || e.entryType === 'measure')
    .map((e): [string, number] => [e.entryType === 'measure' ? `${e.name} (${e.duration.toFixed(0)} ms)` : e.name, e.startTime]);
}

Object.assign(window, { banc: { preparer, reference, demarrerPuisOuvrir, enregistrer, marques } });
