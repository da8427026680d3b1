// LAN sharing on the principal alone, in Chromium on the built interface at a
// 360 px phone width, with a host bridge standing in for the desktop
// application: the owner switches sharing on from the keyboard, the card shows
// the address and then a connected device from the next pull, the device is
// revoked from the keyboard, and sharing is switched off. The two-device test
// with the real window is the secondary client's.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
import { profilsNeufs } from './outils/profil';
import { NOM_BASE } from './outils/proprietaire';

const ATTENTE = { timeout: 30_000 };
const TABLEAU = /^Tableau de bord — /;
const URL_LAN = 'http://192.168.1.20:47820';
const PROPRIETAIRE = { id: 'e2e-proprio', identifiant: 'mariam', nom_complet: 'Mariam Sow', role: 'proprietaire', actif: true };
const SESSION = {
  token: 'jeton-0123456789-appareil',
  identifiant: 'awa.koulibaly-ndiaye',
  nom_complet: 'Awa Koulibaly-Ndiaye de la Maison Mère',
  role: 'operateur',
  device_label: 'Android',
  derniere_activite_ms: Date.UTC(2026, 11, 13, 9, 5, 7),
};

const env = chromiumSurSite();

/** Runs in the page before the interface: a host bridge that answers as the LAN server does. */
function poserHote({ url }: { url: string }): void {
  const w = window as unknown as Record<string, unknown>;
  const appels: string[] = [];
  w.__appelsHote = appels;
  w.__sessionsHote = [];
  let actif = false;
  let revision = 0;
  const statut = () => ({
    actif,
    ip: '192.168.1.20',
    port: 47820,
    url_base: actif ? url : '',
    sessions: actif ? w.__sessionsHote : [],
    revision,
  });
  w.__KORVEL_HOST__ = {
    invoke: async (commande: string) => {
      appels.push(commande);
      switch (commande) {
        case 'demarrer_serveur_wifi':
          actif = true;
          revision++;
          return JSON.stringify(statut());
        case 'arreter_serveur_wifi':
          actif = false;
          return JSON.stringify({ ok: true });
        case 'maj_snapshot_wifi':
          return JSON.stringify({ ok: true, revision: ++revision });
        case 'tirer_mutations_wifi':
          return JSON.stringify({
            mutations: [],
            comptes_maj: null,
            invitations_maj: null,
            sessions: w.__sessionsHote,
            revision,
          });
        case 'revoquer_session_wifi':
          w.__sessionsHote = [];
          return JSON.stringify({ ok: true });
        case 'etat_serveur_wifi':
          return JSON.stringify(statut());
        default:
          throw new Error(`Commande inconnue : ${commande}`);
      }
    },
  };
}

/** Runs in the page: stores the owner's account and opens its session. */
function ecrireCompte({ nom, compte }: { nom: string; compte: object }): Promise<void> {
  return new Promise<void>((ok, ko) => {
    const ouverture = indexedDB.open(nom);
    ouverture.onerror = () => ko(ouverture.error);
    ouverture.onsuccess = () => {
      const db = ouverture.result;
      const tx = db.transaction(['comptes'], 'readwrite');
      tx.objectStore('comptes').put(compte);
      tx.oncomplete = () => {
        db.close();
        sessionStorage.setItem('korvel-session-uid', (compte as { id: string }).id);
        ok();
      };
      tx.onerror = () => ko(tx.error);
    };
  });
}

const ouvrirProfil = profilsNeufs(env);

async function ouvrirEquipe(): Promise<Page> {
  const page = await ouvrirProfil({
    ecrire: (page) => page.evaluate(ecrireCompte, { nom: NOM_BASE, compte: PROPRIETAIRE }),
    options: { viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true },
    avant: (page) => page.addInitScript(poserHote, { url: URL_LAN }),
  });
  await page.getByRole('heading', { level: 1, name: TABLEAU }).waitFor(ATTENTE);
  await page.getByRole('button', { name: 'Plus', exact: true }).click();
  await page.getByRole('dialog', { name: 'Menu Plus' }).getByRole('button', { name: 'Équipe & Wi-Fi' }).click();
  await page.getByRole('heading', { name: 'Partage Wi-Fi local multi-appareils' }).waitFor(ATTENTE);
  return page;
}

const appels = (page: Page) => page.evaluate(() => (window as unknown as { __appelsHote: string[] }).__appelsHote);
const largeurs = (page: Page) =>
  page.evaluate(() => ({ page: document.documentElement.scrollWidth, fenetre: document.documentElement.clientWidth }));

describe('LAN sharing card on the principal', () => {
  it('switches on from the keyboard, lists the device the next pull reports, revokes it, and switches off', async () => {
    const page = await ouvrirEquipe();
    expect(await page.getByText('Serveur Wi-Fi arrêté').isVisible()).toBe(true);

    await page.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).focus();
    await page.keyboard.press('Enter');
    await page.getByText(`Actif · ${URL_LAN}`).waitFor(ATTENTE);
    await page
      .getByRole('main')
      .getByRole('status')
      .getByText(
        `Partage Wi-Fi local actif sur ${URL_LAN}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
      )
      .waitFor(ATTENTE);
    // The switch kept the focus as it turned.
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Arrêter le partage Wi-Fi');
    await page.getByText(/^Aucun collaborateur connecté pour le moment/).waitFor(ATTENTE);

    // A phone signs in: the next two-second cycle brings its session.
    await page.evaluate((s) => void ((window as unknown as Record<string, unknown>).__sessionsHote = [s]), SESSION);
    const appareils = page.getByRole('table', { name: 'Appareils secondaires connectés (1)' });
    await appareils.waitFor(ATTENTE);
    expect(await appareils.getByRole('rowheader').textContent()).toBe(`${SESSION.nom_complet} (${SESSION.identifiant})`);
    const l = await largeurs(page);
    garderArtefact('partage-lan-360.png', await page.screenshot({ fullPage: true }));
    expect(l.page).toBeLessThanOrEqual(l.fenetre);

    await page.getByRole('button', { name: `Révoquer cet appareil ${SESSION.identifiant} (Android)` }).focus();
    await page.keyboard.press('Enter');
    await page.getByText(`Appareil « ${SESSION.identifiant} (Android) » déconnecté et révoqué immédiatement.`).waitFor(ATTENTE);
    await page.getByRole('heading', { name: 'Appareils secondaires connectés (0)' }).waitFor(ATTENTE);
    expect(await appels(page)).toContain('revoquer_session_wifi');

    await page.getByRole('button', { name: 'Arrêter le partage Wi-Fi' }).click();
    await page.getByText('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.').waitFor(ATTENTE);
    expect(await page.getByText('Serveur Wi-Fi arrêté').isVisible()).toBe(true);
    const fin = await appels(page);
    // The last pull came before the stop (the server holds the snapshot already: it is not sent again).
    expect(fin.slice(fin.lastIndexOf('arreter_serveur_wifi') - 1)).toEqual(['tirer_mutations_wifi', 'arreter_serveur_wifi']);
  });
});
