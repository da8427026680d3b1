// The page side of the Windows window's bridge, in Chromium (the engine
// WebView2 runs) with a stand-in for the web view's message channel: request
// ids, answers in any order, French errors, nothing posted for a bad call.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { lancerChromium } from './outils/chromium';

const PONT = readFileSync(fileURLToPath(new URL('../../host/src/shell/webview2/pont.js', import.meta.url)), 'utf8');

// What the web view offers the page: postMessage to the host, 'message'
// events from it. The test plays the host through window.__hote.
const CANAL = `
  window.__envoyes = [];
  const ecouteurs = [];
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage(m) { window.__envoyes.push(structuredClone(m)); },
    addEventListener(type, f) { if (type === 'message') ecouteurs.push(f); },
  };
  window.__hote = (reponse) => ecouteurs.forEach((f) => f({ data: reponse }));
`;

type Fenetre = Window & {
  __envoyes: unknown[];
  __hote: (r: unknown) => void;
  __KORVEL_HOST__?: { invoke: (c: unknown, a?: unknown) => Promise<unknown> };
};

describe('pont de la fenêtre Windows (Chromium, canal simulé)', () => {
  let navigateur: Browser;
  beforeAll(async () => {
    navigateur = await lancerChromium();
  });
  afterAll(async () => {
    await navigateur?.close();
  });

  async function page(avecCanal = true): Promise<Page> {
    const p = await navigateur.newPage();
    if (avecCanal) await p.addInitScript(CANAL);
    await p.addInitScript(PONT);
    // The window's own origin, answered here as the host answers it.
    await p.route('https://vestora.korvel.example/**', (r) =>
      r.fulfill({ contentType: 'text/html; charset=utf-8', body: '<!doctype html><title>pont</title>' }),
    );
    await p.goto('https://vestora.korvel.example/index.html');
    return p;
  }

  it('numérote les appels et rend chaque réponse au bon appel, dans tout ordre', async () => {
    const p = await page();
    const resultats = await p.evaluate(async () => {
      const w = window as unknown as Fenetre;
      const hote = w.__KORVEL_HOST__!;
      const a = hote.invoke('echo', { texte: 'été' });
      const b = hote.invoke('etat_serveur_wifi');
      const envoyes = structuredClone(w.__envoyes);
      w.__hote({ id: 99, ok: true, valeur: 'personne' });
      w.__hote({ id: 2, ok: true, valeur: '{"actif":false}' });
      w.__hote({ id: 1, ok: true, valeur: { texte: 'été' } });
      w.__hote({ id: 1, ok: true, valeur: 'deuxième réponse ignorée' });
      return { envoyes, a: await a, b: await b };
    });
    expect(resultats.envoyes).toEqual([
      { id: 1, commande: 'echo', args: { texte: 'été' } },
      { id: 2, commande: 'etat_serveur_wifi', args: {} },
    ]);
    expect(resultats.a).toEqual({ texte: 'été' });
    expect(resultats.b).toBe('{"actif":false}');
    await p.close();
  });

  it('rejette avec le message français de l’hôte, ou un message à lui quand la réponse est illisible', async () => {
    const p = await page();
    const erreurs = await p.evaluate(async () => {
      const w = window as unknown as Fenetre;
      const hote = w.__KORVEL_HOST__!;
      const attraper = (x: Promise<unknown>) =>
        x.then(
          () => 'résolu',
          (e: unknown) => (e instanceof Error ? e.message : `pas une Error : ${String(e)}`),
        );
      const a = attraper(hote.invoke('enregistrer_fichier_local', { contenuBase64: '%' }));
      const b = attraper(hote.invoke('x'));
      w.__hote({ id: 1, ok: false, erreur: 'Caractère base64 invalide' });
      w.__hote({ id: 2, ok: false });
      const vide = await attraper(hote.invoke(''));
      const nonTexte = await attraper(hote.invoke(42));
      const fonction = await attraper(hote.invoke('echo', { f: () => 1 }));
      return { a: await a, b: await b, vide, nonTexte, fonction, envoyes: w.__envoyes.length };
    });
    expect(erreurs).toEqual({
      a: 'Caractère base64 invalide',
      b: "Réponse de l'application illisible",
      vide: 'Commande manquante',
      nonTexte: 'Commande manquante',
      fonction: 'Arguments de commande invalides',
      envoyes: 2,
    });
    await p.close();
  });

  it('ne se laisse pas remplacer, et n’existe pas hors de la fenêtre', async () => {
    const p = await page();
    const figee = await p.evaluate(() => {
      const w = window as unknown as Fenetre;
      const avant = w.__KORVEL_HOST__;
      try {
        (w as { __KORVEL_HOST__?: unknown }).__KORVEL_HOST__ = { invoke: () => Promise.resolve('faux') };
      } catch {
        /* strict mode throws; either way it must stay */
      }
      return w.__KORVEL_HOST__ === avant && Object.isFrozen(avant);
    });
    expect(figee).toBe(true);
    await p.close();

    const sansCanal = await page(false);
    expect(await sansCanal.evaluate(() => '__KORVEL_HOST__' in window)).toBe(false);
    await sansCanal.close();
  });
});
