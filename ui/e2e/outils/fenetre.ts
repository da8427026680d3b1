// Start-up lines shared by the suites of the real application window: a driver
// whose application gets a home of its own, and the owner let in.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ecrireProprietaire, NOM_BASE } from './proprietaire';
import { BINAIRE_APP, PiloteWebKit, type SessionApp } from './webdriver';

/** The window needs the built application and a display (Xvfb). */
export const FENETRE_DISPONIBLE = existsSync(BINAIRE_APP) && !!process.env.DISPLAY;

export interface PiloteMaison {
  pilote: PiloteWebKit;
  /** A temporary home: saved documents and settings land there, not in the user's. */
  maison: string;
  arreter: () => void;
}

/** WebKitWebDriver whose application inherits a temporary home; `env` adds variables. */
export async function demarrerPiloteMaison(env: (maison: string) => NodeJS.ProcessEnv = () => ({})): Promise<PiloteMaison> {
  const maison = mkdtempSync(join(tmpdir(), 'korvel-maison-'));
  const supprimer = () => rmSync(maison, { recursive: true, force: true });
  try {
    const pilote = await PiloteWebKit.demarrer({
      ...process.env,
      HOME: maison,
      XDG_CONFIG_HOME: join(maison, '.config'),
      XDG_DATA_HOME: join(maison, '.local', 'share'),
      ...env(maison),
    });
    return {
      pilote,
      maison,
      arreter: () => {
        pilote.arreter();
        supprimer();
      },
    };
  } catch (e) {
    supprimer();
    throw e;
  }
}

/**
 * Writes the owner and `fiches` (records by table) into the database the
 * interface creates on start-up, reloads, and waits for the main navigation.
 */
export async function entrerEnProprietaireFenetre(app: SessionApp, fiches: Record<string, object[]> = {}): Promise<void> {
  await app.attendre<boolean>(`return indexedDB.databases().then((l) => l.some((d) => d.name === '${NOM_BASE}'))`, (v) => v);
  const ecrit = await app.executerAsync<string>(
    `const fini = arguments[arguments.length - 1];
     (${ecrireProprietaire.toString()})({ nom: arguments[0], fiches: arguments[1] }).then(() => fini('ok'), (e) => fini(String(e)));`,
    NOM_BASE,
    fiches,
  );
  if (ecrit !== 'ok') throw new Error(`Compte Propriétaire non écrit : ${ecrit}`);
  await app.executer('location.reload()');
  await app.attendre<boolean>(`return !!document.querySelector('nav[aria-label="Navigation principale"]')`, (v) => v);
}

/** Runs in the window's page: clicks the first enabled element whose label or text matches. */
export const scriptCliquer = (selecteur: string, motif: RegExp): string => `
  const motif = new RegExp(${JSON.stringify(motif.source)});
  const el = [...document.querySelectorAll(${JSON.stringify(selecteur)})].find((e) =>
    motif.test((e.getAttribute('aria-label') || e.textContent || '').replace(/\\s+/g, ' ').trim()) && !e.disabled);
  if (!el) return false;
  el.click();
  return true;`;

export interface EntreeJournalFenetre {
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
}

/** The window's audit journal, oldest first (the order of its time stamps, as it is chained). */
export function lireJournalFenetre(app: SessionApp): Promise<EntreeJournalFenetre[]> {
  return app.executerAsync(
    `const fini = arguments[arguments.length - 1];
     const o = indexedDB.open(arguments[0]);
     o.onsuccess = () => {
       const r = o.result.transaction('journal').objectStore('journal').index('horodatage').getAll();
       r.onsuccess = () => {
         o.result.close();
         fini(r.result.map((e) => ({ utilisateur: e.utilisateur, action: e.action, cible: e.cible, details: e.details })));
       };
     };`,
    NOM_BASE,
  );
}
