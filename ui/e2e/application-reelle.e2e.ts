// The real application window under Xvfb, driven through WebKitWebDriver.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { PiloteWebKit } from './outils/webdriver';
import { garderArtefact } from './outils/artefacts';
import { demarrerPiloteMaison, entrerEnProprietaireFenetre, FENETRE_DISPONIBLE, type PiloteMaison } from './outils/fenetre';

describe.skipIf(!FENETRE_DISPONIBLE)('application réelle (WebKitGTK)', () => {
  let fenetre: PiloteMaison | undefined;
  let pilote: PiloteWebKit;
  let maison: string;
  let donnees: string;

  beforeAll(async () => {
    donnees = mkdtempSync(join(tmpdir(), 'korvel-app-'));
    fenetre = await demarrerPiloteMaison();
    ({ pilote, maison } = fenetre);
  });
  afterAll(() => {
    fenetre?.arreter();
    rmSync(donnees, { recursive: true, force: true });
  });

  it("ouvre l'interface embarquée dans un contexte sûr, garde IndexedDB et Web Storage, et refuse une commande inconnue", async () => {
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
          // Web Storage too (preferences, a list's first screen), and rows can be made inert.
          localStorage.setItem('essai-persistance', 'texte gardé');
          tx.oncomplete = () => { ouverture.result.close(); fini('inert' in HTMLElement.prototype ? 'ok' : 'inert absent'); };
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
          req.onsuccess = () => fini(String(req.result) + ' / ' + localStorage.getItem('essai-persistance'));
          req.onerror = () => fini('échec lecture');
        };`);
      expect(lu).toBe('valeur gardée / texte gardé');
    } finally {
      await rouverte.fermer();
    }
  });

  it("rend la fiche vierge d'un module dans le travailleur PDF et l'enregistre dans Documents", async () => {
    const app = await pilote.ouvrirApplication(['--donnees', mkdtempSync(join(tmpdir(), 'korvel-app-pdf-'))]);
    try {
      // The owner is written into the database the interface creates on start-up.
      await entrerEnProprietaireFenetre(app);

      // Watches the page's workers from outside: which started, what they answered, whether one failed.
      await app.executer(`
        const W = window.Worker;
        window.__suivi = { crees: [], reponses: [], erreurs: 0 };
        window.Worker = class extends W {
          constructor(url, options) {
            super(url, options);
            window.__suivi.crees.push(new URL(String(url)).pathname);
            this.addEventListener('message', (e) => window.__suivi.reponses.push(e.data.ok));
            this.addEventListener('error', () => window.__suivi.erreurs++);
          }
        };`);
      await app.executer(`
        [...document.querySelectorAll('nav[aria-label="Navigation principale"] button')]
          .find((b) => b.textContent.includes('Commandes') || (b.getAttribute('aria-label') ?? '').startsWith('Commandes')).click();`);
      await app.attendre<boolean>(
        `return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Fiche vierge')`,
        (v) => v,
      );
      await app.executer(`[...document.querySelectorAll('button')].find((b) => b.textContent === 'Fiche vierge').click()`);

      const dossier = join(maison, 'Documents', 'KORVEL Vestora');
      const fichiers = () =>
        existsSync(dossier) ? readdirSync(dossier).filter((f) => f.startsWith('fiche-vierge-module1-')) : [];
      for (let i = 0; i < 300 && fichiers().length === 0; i++) await new Promise((ok) => setTimeout(ok, 100));
      expect(fichiers()).toHaveLength(1);
      const chemin = join(dossier, fichiers()[0]);
      expect(execFileSync('pdftotext', ['-layout', chemin, '-']).toString()).toContain(
        'FICHE DE SAISIE VIERGE — COMMANDES TENUES SUR MESURE',
      );
      expect(execFileSync('pdffonts', [chemin]).toString()).toContain('Roboto-MediumItalic');

      const suivi = await app.executer<{ crees: string[]; reponses: boolean[]; erreurs: number }>('return window.__suivi');
      expect(suivi).toEqual({
        crees: [expect.stringMatching(/^\/assets\/rendu-pdf\.worker-[\w-]+\.js$/)],
        reponses: [true],
        erreurs: 0,
      });
    } finally {
      await app.fermer();
    }
  });

  it('enregistre un fichier de plusieurs Mo en morceaux, octet pour octet, et un abandon laisse le fichier précédent', async () => {
    const app = await pilote.ouvrirApplication(['--donnees', mkdtempSync(join(tmpdir(), 'korvel-app-morceaux-'))]);
    try {
      await app.attendre<string>('return typeof window.__KORVEL_HOST__?.invoke', (v) => v === 'function');
      // The interface's protocol, as enregistrerFichier sends it. `mode`: chunks
      // as request bodies ('corps' bytes, 'blob' Blob slices, 'texte' Base64
      // text bodies), or as Base64 messages ('base64', bridges without bodies);
      // `jusque`: stop there and abandon.
      type Mode = 'corps' | 'blob' | 'texte' | 'base64';
      const envoyer = (taille: number, nom: string, { mode = 'corps' as Mode, jusque = Infinity } = {}) =>
        app.executerAsync<{ chemin?: string; erreur?: string; abandonne?: boolean }>(
          `const fini = arguments[arguments.length - 1];
           const [taille, nom, mode, jusque] = arguments;
           const h = window.__KORVEL_HOST__;
           const octets = new Uint8Array(taille);
           for (let i = 0; i < taille; i++) octets[i] = (i * 7 + (i >> 8)) & 255;
           const base64 = (o) => { let s = ''; for (let i = 0; i < o.length; i += 0x8000) s += String.fromCharCode(...o.subarray(i, i + 0x8000)); return btoa(s); };
           (async () => {
             const transfert = await h.invoke('enregistrer_fichier_debut', { dossierApp: 'KORVEL Vestora', nomFichier: nom, taille, ouvrirApres: false });
             const M = mode === 'base64' ? 3 << 20 : mode === 'texte' ? 6 << 20 : 8 << 20;
             const tout = new Blob([octets]);
             for (let p = 0; p < taille; p += M) {
               if (p >= (jusque ?? Infinity)) {
                 await h.invoke('enregistrer_fichier_abandon', { transfert });
                 return fini({ abandonne: true });
               }
               const fin = Math.min(taille, p + M);
               if (mode === 'base64') await h.invoke('enregistrer_fichier_morceau', { transfert, position: p, contenuBase64: base64(octets.slice(p, fin)) });
               else if (mode === 'texte') await h.envoyer('enregistrer_fichier_morceau', { transfert, position: p }, base64(octets.subarray(p, fin)), 'contenuBase64');
               else await h.envoyer('enregistrer_fichier_morceau', { transfert, position: p }, mode === 'blob' ? tout.slice(p, fin) : octets.subarray(p, fin));
             }
             fini({ chemin: await h.invoke('enregistrer_fichier_fin', { transfert }) });
           })().catch((e) => fini({ erreur: e.message }));`,
          taille,
          nom,
          mode,
          Number.isFinite(jusque) ? jusque : null,
        );
      const attendu = (taille: number) => Buffer.from(Uint8Array.from({ length: taille }, (_, i) => (i * 7 + (i >> 8)) & 255));
      const dossier = join(maison, 'Documents', 'KORVEL Vestora');

      // Typed arrays do not cross as messages; the application's own page posts chunks as request bodies.
      expect(
        await app.executer<unknown>('const h = window.__KORVEL_HOST__; return [h.octets, h.corps, typeof h.envoyer]'),
      ).toEqual([false, true, 'function']);
      const cas: Array<[number, Mode]> = [
        [12 << 20, 'corps'],
        [(8 << 20) + 1, 'blob'],
        [(6 << 20) + 2, 'texte'],
        [(3 << 20) + 1, 'base64'],
        [0, 'corps'],
      ];
      for (const [taille, mode] of cas) {
        const r = await envoyer(taille, `gros-${taille}.bin`, { mode });
        expect(r, mode).toEqual({ chemin: join(dossier, `gros-${taille}.bin`) });
        expect(readFileSync(r.chemin!).equals(attendu(taille)), mode).toBe(true);
      }

      // Halfway, then abandoned: the file saved before is untouched, no temporary file is left.
      const avant = readFileSync(join(dossier, `gros-${12 << 20}.bin`));
      expect(await envoyer(20 << 20, `gros-${12 << 20}.bin`, { jusque: 9 << 20 })).toEqual({ abandonne: true });
      expect(readFileSync(join(dossier, `gros-${12 << 20}.bin`)).equals(avant)).toBe(true);
      expect(readdirSync(dossier).filter((f) => f.endsWith('.tmp'))).toEqual([]);

      // The host's refusals come back as French messages, whichever way the call went.
      const refus = await app.executerAsync<string[]>(`
        const fini = arguments[arguments.length - 1];
        const h = window.__KORVEL_HOST__;
        const message = (p) => p.then(() => 'résolue', (e) => e.message);
        (async () => fini([
          await message(h.invoke('enregistrer_fichier_morceau', { transfert: 'inconnu', position: 0, contenuBase64: 'S09S' })),
          await message(h.envoyer('enregistrer_fichier_morceau', { transfert: 'inconnu', position: 0 }, new Uint8Array([1, 2]))),
          await message(h.envoyer('enregistrer_fichier_morceau', { transfert: 'inconnu', position: 0 }, new Uint8Array(0))),
          // A post without the bridge's header (a form, another frame) is not a call.
          await fetch('/_pont?' + encodeURIComponent('{"commande":"enregistrer_fichier_fin","args":{"transfert":"x"}}'), { method: 'POST', body: 'x' })
            .then((r) => r.json())
            .then((r) => r.erreur),
        ]))();`);
      expect(refus).toEqual([
        'Transfert de fichier inconnu ou expiré.',
        'Transfert de fichier inconnu ou expiré.',
        'Arguments de commande invalides',
        "Page non autorisée à appeler l'application",
      ]);
    } finally {
      await app.fermer();
    }
  }, 240_000);
});
