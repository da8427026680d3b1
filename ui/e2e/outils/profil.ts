// A fresh browser profile on the built interface for each test, let in the way
// the suite needs, and closed after it with no page error left unseen.
import { afterEach, expect } from 'vitest';
import type { BrowserContext, BrowserContextOptions, Page } from 'playwright-core';
import type { Environnement } from './environnement';

const ATTENTE = { timeout: 30_000 };

export interface OuvertureProfil {
  /** Stores what the test needs (accounts, records, session) in the open page. */
  ecrire: (page: Page) => Promise<unknown>;
  options?: BrowserContextOptions;
  /** Runs before the interface loads, e.g. `page.addInitScript`. */
  avant?: (page: Page) => Promise<unknown>;
}

/**
 * Registers the suite's clean-up and returns `ouvrir`: a new context and page,
 * the site opened, and once the first-run assistant stands (the database
 * exists) `ecrire` runs and the page reloads to read what it stored.
 */
export function profilsNeufs(env: Environnement): (o: OuvertureProfil) => Promise<Page> {
  let contexte: BrowserContext | undefined;
  let erreurs: string[] = [];
  afterEach(async () => {
    await contexte?.close();
    contexte = undefined;
    expect(erreurs).toEqual([]);
  });
  return async ({ ecrire, options, avant }) => {
    contexte = await env.navigateur.newContext(options);
    const page = await contexte.newPage();
    erreurs = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await avant?.(page);
    await page.goto(env.site.url);
    await page.getByText("Initialisation de l'appareil maître").waitFor(ATTENTE);
    await ecrire(page);
    await page.reload();
    return page;
  };
}
