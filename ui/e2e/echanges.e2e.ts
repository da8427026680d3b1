// Backups and sync packages in Chromium on the built interface, with the real
// IndexedDB: the owner exports an encrypted backup from the settings screen
// (the browser download, no host), loses her records, is refused with a wrong
// passphrase, then restores them; a package with three conflicts is imported
// from the team screen and settled from the keyboard, one each way, the last
// postponed.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { chromiumSurSite } from './outils/environnement';
import { profilsNeufs } from './outils/profil';
import { entrerEnProprietaire, NOM_BASE } from './outils/proprietaire';

const ATTENTE = { timeout: 30_000 };
const TABLE = 'clientes_mesures';
const PHRASE = 'fil rouge 2026';

const env = chromiumSurSite();

/** A stored client record, as the store keeps it. */
function cliente(id: string, nom: string, version = 1): Record<string, unknown> {
  return {
    id,
    code_cliente: `CLI-${id}`,
    nom_cliente: nom,
    categorie_cliente: 'Femme',
    telephone: '+242 06 000 00 00',
    tour_poitrine_taille: '90/70/98',
    epaule_manche_long: '40/60/110',
    statut: 'Nouvelle cliente',
    op_uuid: `op-${id}-${version}`,
    version_enregistrement: version,
    cree_le: '2026-01-05T10:00:00.000Z',
    modifie_le: '2026-01-05T10:00:00.000Z',
    est_exemple: false,
    est_formation: false,
  };
}

/** Runs in the page: the records of a table, straight from IndexedDB. */
function lireTable({ nom, table }: { nom: string; table: string }): Promise<Record<string, unknown>[]> {
  return new Promise((ok, ko) => {
    const ouverture = indexedDB.open(nom);
    ouverture.onerror = () => ko(ouverture.error);
    ouverture.onsuccess = () => {
      const db = ouverture.result;
      const lecture = db.transaction([table]).objectStore(table).getAll();
      lecture.onsuccess = () => {
        db.close();
        ok(lecture.result as Record<string, unknown>[]);
      };
      lecture.onerror = () => ko(lecture.error);
    };
  });
}

/** Runs in the page: empties a table behind the application's back. */
function viderTable({ nom, table }: { nom: string; table: string }): Promise<void> {
  return new Promise((ok, ko) => {
    const ouverture = indexedDB.open(nom);
    ouverture.onerror = () => ko(ouverture.error);
    ouverture.onsuccess = () => {
      const db = ouverture.result;
      const tx = db.transaction([table], 'readwrite');
      tx.objectStore(table).clear();
      tx.oncomplete = () => {
        db.close();
        ok();
      };
      tx.onerror = () => ko(tx.error);
    };
  });
}

const lire = (page: Page) => page.evaluate(lireTable, { nom: NOM_BASE, table: TABLE });
const noms = async (page: Page) => (await lire(page)).map((f) => f.nom_cliente).sort();

const ouvrirProfil = profilsNeufs(env);

/** A fresh profile, signed in as the owner with these client records stored. */
async function ouvrir(fiches: Record<string, unknown>[]): Promise<Page> {
  const page = await ouvrirProfil({
    ecrire: (page) => entrerEnProprietaire(page, { [TABLE]: fiches }),
    options: { viewport: { width: 1280, height: 900 }, acceptDownloads: true },
  });
  await page.getByRole('heading', { level: 1, name: /^Tableau de bord — / }).waitFor(ATTENTE);
  return page;
}

// The screen's own message line comes first; a block (samples) may hold another.
const message = (page: Page) => page.getByRole('main').getByRole('status').first();

/** Types the passphrase as a person would and submits with Enter. */
async function saisirPhrase(page: Page, phrase: string): Promise<void> {
  const champ = page.getByRole('dialog').getByLabel('Phrase secrète *', { exact: true });
  await champ.waitFor(ATTENTE);
  await champ.focus();
  await page.keyboard.type(phrase);
  // An export asks for it twice, in the next field.
  if ((await page.getByRole('dialog').getByLabel('Confirmer la phrase secrète *').count()) > 0) {
    await page.keyboard.press('Tab');
    await page.keyboard.type(phrase);
  }
  await page.keyboard.press('Enter');
}

async function choisirFichier(page: Page, bouton: string, nom: string, contenu: Buffer): Promise<void> {
  const [choix] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: bouton }).click()]);
  await choix.setFiles({ name: nom, mimeType: 'application/json', buffer: contenu });
}

describe('sauvegarde chiffrée et paquets de synchronisation (Chromium)', () => {
  it('exports a backup from the settings screen, refuses a wrong passphrase, and restores the same records', async () => {
    const page = await ouvrir([cliente('c1', 'Awa Mbemba'), cliente('c2', 'Nadia Loemba', 3)]);
    const avant = await lire(page);
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();

    const exporter = page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' });
    await exporter.focus();
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'Exporter une sauvegarde chiffrée' }).waitFor(ATTENTE);
    const [telechargement] = await Promise.all([page.waitForEvent('download', ATTENTE), saisirPhrase(page, PHRASE)]);
    expect(telechargement.suggestedFilename()).toMatch(/^vst-sauvegarde-\d+\.korvel\.json$/);
    const fichier = readFileSync((await telechargement.path())!);
    expect(JSON.parse(fichier.toString('utf8'))).toMatchObject({ algorithme: 'AES-256-GCM' });
    await expect.poll(() => message(page).textContent(), ATTENTE).toContain('Sauvegarde chiffrée AES-256-GCM créée.');
    expect(await page.getByRole('dialog').count()).toBe(0);

    // The records are lost behind the application's back; it reads them again on reload.
    await page.evaluate(viderTable, { nom: NOM_BASE, table: TABLE });
    await page.reload();
    await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
    await page.getByRole('heading', { level: 1, name: 'Paramètres' }).waitFor(ATTENTE);
    expect(await lire(page)).toEqual([]);

    await choisirFichier(page, 'Restaurer sauvegarde', telechargement.suggestedFilename(), fichier);
    await page.getByRole('heading', { name: 'Restaurer une sauvegarde chiffrée' }).waitFor(ATTENTE);
    await saisirPhrase(page, 'pas la bonne phrase');
    await page.getByRole('dialog').getByText('Phrase secrète incorrecte ou fichier de sauvegarde invalide.').waitFor(ATTENTE);
    expect(await lire(page)).toEqual([]);

    // The keyboard is back in the field, its text selected: the right one replaces it.
    await page.keyboard.type(PHRASE);
    await page.keyboard.press('Enter');
    await expect.poll(() => message(page).textContent(), ATTENTE).toContain('Sauvegarde restaurée : 5 module(s), 2 fiche(s).');
    expect(await page.getByRole('dialog').count()).toBe(0);
    expect(await lire(page)).toEqual(avant);

    // The module screen sees them without a reload.
    await page.locator('nav[aria-label="Navigation principale"]').locator('button').nth(2).click();
    await page.getByText('Nadia Loemba').first().waitFor(ATTENTE);
  });

  it('imports a package with three conflicts and settles them from the keyboard: mine, theirs, postponed and kept', async () => {
    const page = await ouvrir([cliente('k1', 'Locale Un'), cliente('k2', 'Locale Deux'), cliente('k3', 'Locale Trois')]);
    const paquet = {
      version_format: 1,
      appareil_emetteur: 'autre-pc',
      genere_le: '2026-02-01T09:00:00.000Z',
      tables: { [TABLE]: [cliente('k1', 'Distante Un'), cliente('k2', 'Distante Deux'), cliente('k3', 'Distante Trois')] },
      tombstones: [],
    };
    await page.locator('nav[aria-label="Navigation principale"]').getByRole('button', { name: 'Équipe' }).click();
    await page.getByRole('heading', { level: 1, name: 'Équipe & Wi-Fi local' }).waitFor(ATTENTE);
    await choisirFichier(page, 'Importer paquet sync (.json)', 'sync-vst-1.json', Buffer.from(JSON.stringify(paquet)));

    const dialogue = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
    const actif = () =>
      page.evaluate(() => document.activeElement?.closest('label')?.textContent ?? document.activeElement?.textContent?.trim());
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (3 restants)' }).waitFor(ATTENTE);
    await dialogue.getByText('Version dans le paquet du 01/02/2026').first().waitFor(ATTENTE);
    // The keyboard starts on the field's first choice, mine: Space takes it, Tab twice reaches the main button.
    expect(await actif()).toContain('Locale Un');
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    expect(await actif()).toBe('Enregistrer le résultat');
    await page.keyboard.press('Enter');
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (2 restants)' }).waitFor(ATTENTE);
    // The arrow moves to the package's value and takes it.
    await expect.poll(actif, ATTENTE).toContain('Locale Deux');
    await page.keyboard.press('ArrowDown');
    expect(await actif()).toContain('Distante Deux');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await dialogue.getByRole('heading', { name: 'Conflit de synchronisation (1 restant)' }).waitFor(ATTENTE);
    // Escape postpones: the dialog closes, the last conflict waits under the frame's badge.
    await page.keyboard.press('Escape');
    await dialogue.waitFor({ state: 'detached', ...ATTENTE });
    await page.getByRole('button', { name: '1 conflit à arbitrer' }).waitFor(ATTENTE);

    const parId = Object.fromEntries((await lire(page)).map((f) => [f.id, f]));
    expect(parId.k1).toMatchObject({ nom_cliente: 'Locale Un', version_enregistrement: 2 });
    expect(parId.k2).toMatchObject({ nom_cliente: 'Distante Deux', version_enregistrement: 2 });
    expect(parId.k3).toEqual(cliente('k3', 'Locale Trois'));
    expect(await noms(page)).toEqual(['Distante Deux', 'Locale Trois', 'Locale Un']);
    await page
      .getByRole('main')
      .getByText(/^Conflit réglé/)
      .waitFor(ATTENTE);
  });
});
