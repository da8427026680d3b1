// The real application window under Xvfb, driven through WebKitWebDriver.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BINAIRE_APP, PiloteWebKit } from './outils/webdriver';
import { garderArtefact } from './outils/artefacts';

const disponible = existsSync(BINAIRE_APP) && !!process.env.DISPLAY;

describe.skipIf(!disponible)('application réelle (WebKitGTK)', () => {
  let pilote: PiloteWebKit;
  let donnees: string;

  let maison: string;

  beforeAll(async () => {
    donnees = mkdtempSync(join(tmpdir(), 'korvel-app-'));
    maison = mkdtempSync(join(tmpdir(), 'korvel-maison-'));
    pilote = await PiloteWebKit.demarrer({ ...process.env, HOME: maison, XDG_CONFIG_HOME: join(maison, '.config') });
  });
  afterAll(() => {
    pilote?.arreter();
    rmSync(donnees, { recursive: true, force: true });
    rmSync(maison, { recursive: true, force: true });
  });

  it("ouvre l'interface embarquée dans un contexte sûr, garde IndexedDB et refuse une commande inconnue", async () => {
    const app = await pilote.ouvrirApplication(['--donnees', donnees]);
    try {
      const etat = await app.attendre<{ titre: string; racine: boolean; hote: string; sur: boolean; subtle: boolean }>(
        `return { titre: document.title, racine: !!document.getElementById('root')?.childElementCount,
                  hote: typeof window.__KORVEL_HOST__?.invoke, sur: window.isSecureContext, subtle: !!crypto.subtle }`,
        (v) => v.racine,
      );
      expect(etat).toEqual({
        titre: 'KORVEL Vestora — Application hors ligne KORVEL',
        racine: true,
        hote: 'function',
        sur: true,
        subtle: true,
      });
      garderArtefact('application-reelle.png', await app.captureEcran());

      const refus = await app.executerAsync<string>(`
        const fini = arguments[arguments.length - 1];
        window.__KORVEL_HOST__.invoke('commande_inexistante', {}).then(
          () => fini('résolue'), (e) => fini(e instanceof Error ? e.message : String(e)));`);
      expect(refus).toBe('Commande inconnue : commande_inexistante');

      // A document saved through the bridge lands in the user's Documents folder.
      const chemin = await app.executerAsync<string>(`
        const fini = arguments[arguments.length - 1];
        window.__KORVEL_HOST__.invoke('enregistrer_fichier_local', {
          dossierApp: 'KORVEL Vestora', nomFichier: 'essai.pdf', contenuBase64: 'JVBERi0xLjQK', ouvrirApres: false,
        }).then(fini, (e) => fini('erreur ' + e.message));`);
      expect(chemin).toBe(join(maison, 'Documents', 'KORVEL Vestora', 'essai.pdf'));
      expect(readFileSync(chemin, 'utf8')).toBe('%PDF-1.4\n');
      const refusBase64 = await app.executerAsync<string>(`
        const fini = arguments[arguments.length - 1];
        window.__KORVEL_HOST__.invoke('enregistrer_fichier_local', {
          dossierApp: 'KORVEL Vestora', nomFichier: 'autre.pdf', contenuBase64: 'JVBE\\nRi0=', ouvrirApres: false,
        }).then(() => fini('résolue'), (e) => fini(e.message));`);
      expect(refusBase64).toBe('Caractère base64 invalide');

      const ecrit = await app.executerAsync<string>(`
        const fini = arguments[arguments.length - 1];
        const ouverture = indexedDB.open('essai-persistance', 1);
        ouverture.onupgradeneeded = () => ouverture.result.createObjectStore('t');
        ouverture.onerror = () => fini('échec ouverture');
        ouverture.onsuccess = () => {
          const tx = ouverture.result.transaction('t', 'readwrite');
          tx.objectStore('t').put('valeur gardée', 'cle');
          tx.oncomplete = () => { ouverture.result.close(); fini('ok'); };
          tx.onerror = () => fini('échec écriture');
        };`);
      expect(ecrit).toBe('ok');
    } finally {
      await app.fermer();
    }

    const rouverte = await pilote.ouvrirApplication(['--donnees', donnees]);
    try {
      const lu = await rouverte.executerAsync<string>(`
        const fini = arguments[arguments.length - 1];
        const ouverture = indexedDB.open('essai-persistance', 1);
        ouverture.onupgradeneeded = () => ouverture.result.createObjectStore('t');
        ouverture.onsuccess = () => {
          const req = ouverture.result.transaction('t').objectStore('t').get('cle');
          req.onsuccess = () => fini(String(req.result));
          req.onerror = () => fini('échec lecture');
        };`);
      expect(lu).toBe('valeur gardée');
    } finally {
      await rouverte.fermer();
    }
  });
});
