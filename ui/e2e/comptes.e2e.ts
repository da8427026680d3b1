// Accounts in Chromium on the built interface: first run through the
// assistant, reload without PIN, restart on the lock screen, wrong then right
// PIN. A persistent profile keeps IndexedDB across the restart while session
// storage, like in the real window, does not survive it.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { OPTIONS_CHROMIUM } from './outils/chromium';
import { servirDist } from './outils/serveur-statique';

const TABLEAU = 'Tableau de bord — Mon Entreprise';
const ATTENTE = { timeout: 30_000 };

describe('comptes et verrouillage (Chromium)', () => {
  let serveur: Awaited<ReturnType<typeof servirDist>>;
  let profil: string;
  let contexte: BrowserContext | undefined;

  let erreurs: string[] = [];
  const demarrer = async (): Promise<Page> => {
    await contexte?.close(); // left open by a failed test: the profile allows one browser
    contexte = await chromium.launchPersistentContext(profil, OPTIONS_CHROMIUM);
    const page = contexte.pages()[0] ?? (await contexte.newPage());
    erreurs = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await page.goto(serveur.url);
    return page;
  };
  const arreter = async () => {
    const ouvert = contexte !== undefined;
    await contexte?.close();
    if (ouvert) expect(erreurs).toEqual([]);
    contexte = undefined;
  };

  beforeAll(async () => {
    serveur = await servirDist();
    profil = await mkdtemp(join(tmpdir(), 'korvel-comptes-'));
  });
  afterAll(async () => {
    await arreter();
    await serveur?.fermer();
    await rm(profil, { recursive: true, force: true });
  });

  it('creates the owner from step 1 and stays open across a reload', async () => {
    const page = await demarrer();
    await page.getByText("Initialisation de l'appareil maître").waitFor(ATTENTE);
    expect(await page.getByLabel('Identifiant du Propriétaire *').inputValue()).toBe('proprietaire');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('123456');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
    await page.getByText(TABLEAU).first().waitFor(ATTENTE);
    expect(await page.evaluate(() => localStorage.getItem('korvel-assistant-draft-v1'))).toBeNull();
    garderArtefact('comptes-tableau-de-bord.png', await page.screenshot());

    await page.reload();
    await page.getByText(TABLEAU).first().waitFor(ATTENTE);
    expect(await page.getByLabel('Code PIN (6 chiffres) *').count()).toBe(0);
    await arreter();
  });

  it('asks for the PIN after a restart, opens with the right one only, locks with the padlock', async () => {
    const page = await demarrer();
    const pin = page.getByLabel('Code PIN (6 chiffres) *');
    await pin.waitFor(ATTENTE);
    await page.getByText('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.').waitFor();
    expect(await page.getByLabel('Compte *').inputValue()).toBe('proprietaire');
    garderArtefact('comptes-verrouillage.png', await page.screenshot());

    const deverrouiller = page.getByRole('button', { name: "Déverrouiller l'application" });
    await pin.fill('654321');
    await deverrouiller.click();
    await page.getByText('Code PIN incorrect. Veuillez réessayer.').waitFor(ATTENTE);
    expect(await pin.inputValue()).toBe('');

    // Identifiers match without regard to case.
    await page.getByLabel('Compte *').fill('PROPRIETAIRE');
    await pin.fill('123456');
    await deverrouiller.click();
    await page.getByText(TABLEAU).first().waitFor(ATTENTE);

    // The padlock locks at once, and a reload then stays locked.
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByText('Session verrouillée manuellement.').waitFor(ATTENTE);
    await page.reload();
    await pin.waitFor(ATTENTE);
    await pin.fill('123456');
    await deverrouiller.click();
    await page.getByText(TABLEAU).first().waitFor(ATTENTE);
    await arreter();
  });
});
