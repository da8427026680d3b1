// The set-up most browser suites share: a site served on loopback and one
// Chromium for the whole suite, both closed after it.
import { afterAll, beforeAll } from 'vitest';
import type { Browser } from 'playwright-core';
import { lancerChromium } from './chromium';
import { servirDist } from './serveur-statique';

export interface Site {
  url: string;
  fermer: () => Promise<void>;
}

export interface Environnement {
  navigateur: Browser;
  site: Site;
}

/**
 * Registers the suite's hooks; the returned object is filled in before the
 * first test. `delaiMs` covers a site that is built before it is served.
 */
export function chromiumSurSite(servir: () => Promise<Site> = servirDist, delaiMs?: number): Environnement {
  const env = {} as Environnement;
  beforeAll(async () => {
    env.site = await servir();
    env.navigateur = await lancerChromium();
  }, delaiMs);
  afterAll(async () => {
    await env.navigateur?.close();
    await env.site?.fermer();
  });
  return env;
}
