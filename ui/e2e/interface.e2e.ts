// The built interface in Chromium: the page head as the host and the LAN
// server deliver it, and the start of the interface.
import { describe, expect, it } from 'vitest';
import { chromiumSurSite } from './outils/environnement';

describe('interface construite (Chromium)', () => {
  const env = chromiumSurSite();

  it("a l'en-tête attendu et démarre sans erreur", async () => {
    const page = await env.navigateur.newPage();
    const erreurs: string[] = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(env.site.url);
    const tete = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      theme: document.documentElement.dataset.theme,
      ordre: [...document.head.children].map((e) =>
        e.tagName === 'META'
          ? `meta:${e.getAttribute('charset') ? 'charset' : (e.getAttribute('name') ?? e.getAttribute('http-equiv'))}`
          : e.tagName.toLowerCase(),
      ),
      csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content'),
      icone: document.querySelector('link[rel="icon"]')?.getAttribute('href'),
      script: document.querySelector('script[type="module"]')?.getAttribute('src'),
      feuille: document.querySelector('link[rel="stylesheet"]')?.getAttribute('href'),
      racines: document.body.querySelectorAll(':scope > div#root').length,
    }));
    expect(tete.lang).toBe('fr');
    expect(tete.theme).toBe('clair');
    expect(tete.ordre).toEqual([
      'meta:charset',
      'meta:Content-Security-Policy',
      'meta:viewport',
      'meta:theme-color',
      'meta:description',
      'link',
      'title',
      'script',
      'link',
    ]);
    expect(tete.csp).toContain('ws://127.0.0.1:*');
    expect(tete.csp).toContain('http://localhost:*');
    expect(tete.icone).toBe('./favicon.svg');
    expect(tete.script).toMatch(/^\.\/assets\/.+\.js$/);
    expect(tete.feuille).toMatch(/^\.\/assets\/.+\.css$/);
    expect(tete.racines).toBe(1);
    await page.waitForFunction(() => (document.getElementById('root')?.textContent ?? '').length > 0);
    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('sert les icônes et les logos', async () => {
    const page = await env.navigateur.newPage();
    await page.goto(env.site.url);
    const statuts = await page.evaluate(async () => {
      const chemins = ['favicon.svg', 'icon-256.png', 'icon-512.png', 'medias/logos/logo-vestora-hdr.svg',
        'medias/logos/logo-vestora-512.png', 'icones/accueil.svg', 'icones/recherche.svg', 'icones/code-qr.svg'];
      return Promise.all(chemins.map(async (c) => `${c}:${(await fetch(c)).status}`));
    });
    expect(statuts.every((s) => s.endsWith(':200'))).toBe(true);
    await page.close();
  });
});
