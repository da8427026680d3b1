// Two devices on one Wi-Fi: the real application window (WebKitGTK under
// Xvfb, driven by WebKitWebDriver) is the principal; Debian's Chromium is a
// phone opening it under a LAN host name, so over plain HTTP with no
// crypto.subtle, at 360 px with touch. The owner shares, invites; the phone
// joins and personalises its secrets, records an order, works offline, meets
// a version conflict and keeps its version, and is revoked.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import type { SessionApp } from './outils/webdriver';
import { garderArtefact } from './outils/artefacts';
import { DRAPEAUX_CHROMIUM, OPTIONS_CHROMIUM } from './outils/chromium';
import {
  demarrerPiloteMaison,
  entrerEnProprietaireFenetre,
  FENETRE_DISPONIBLE,
  lireJournalFenetre,
  scriptCliquer,
  type EntreeJournalFenetre,
  type PiloteMaison,
} from './outils/fenetre';
import { NOM_BASE } from './outils/proprietaire';

const ATTENTE = { timeout: 30_000 };
// Four PBKDF2 derivations without Web Crypto on a loaded machine.
const ATTENTE_CONNEXION = { timeout: 180_000 };

/** Runs in the principal's page: sets a field found by its label, as React hears typing. */
const SCRIPT_SAISIR = `
  const [libelle, valeur] = arguments;
  const label = [...document.querySelectorAll('label')].find((l) => l.textContent.trim().startsWith(libelle));
  const champ = label && document.getElementById(label.htmlFor);
  if (!champ) return false;
  const proto = champ instanceof HTMLSelectElement ? HTMLSelectElement.prototype : champ instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(champ, valeur);
  champ.dispatchEvent(new Event('input', { bubbles: true }));
  champ.dispatchEvent(new Event('change', { bubbles: true }));
  return true;`;

class Principal {
  constructor(readonly app: SessionApp) {}

  /** Waits for the element to be there, then clicks it. */
  async cliquer(selecteur: string, motif: RegExp): Promise<void> {
    await this.app.attendre<boolean>(scriptCliquer(selecteur, motif), (v) => v);
  }

  async saisir(libelle: string, valeur: string): Promise<void> {
    expect(await this.app.executer<boolean>(SCRIPT_SAISIR, libelle, valeur)).toBe(true);
  }

  texte(): Promise<string> {
    return this.app.executer<string>('return document.body.innerText');
  }

  async attendreTexte(motif: RegExp, delaiMs = 30_000): Promise<string> {
    const t = await this.app.attendre<string>('return document.body.innerText', (v) => motif.test(v), delaiMs);
    return motif.exec(t)![0];
  }

  /** The journal entries, oldest first. */
  journal(): Promise<EntreeJournalFenetre[]> {
    return lireJournalFenetre(this.app);
  }
}

describe.skipIf(!FENETRE_DISPONIBLE)('deux appareils : fenêtre réelle et téléphone sur le Wi-Fi', () => {
  let fenetre: PiloteMaison | undefined;
  let donnees: string;
  let navigateur: Browser;
  let telephone: BrowserContext | undefined;

  beforeAll(async () => {
    donnees = mkdtempSync(join(tmpdir(), 'korvel-principal-'));
    fenetre = await demarrerPiloteMaison();
    navigateur = await chromium.launch({
      ...OPTIONS_CHROMIUM,
      args: [...DRAPEAUX_CHROMIUM, '--host-resolver-rules=MAP korvel.lan 127.0.0.1'],
    });
  });
  afterAll(async () => {
    await telephone?.close();
    await navigateur?.close();
    fenetre?.arreter();
    rmSync(donnees, { recursive: true, force: true });
  });

  it('partage, invitation, premier accès, commande, hors ligne, conflit et révocation', async () => {
    const app = await fenetre!.pilote.ouvrirApplication(['--donnees', donnees]);
    const principal = new Principal(app);
    try {
      // The owner's account, written into the database the interface creates.
      await entrerEnProprietaireFenetre(app);

      // Sharing on, then a collaborator with its invitation.
      await principal.cliquer('nav[aria-label="Navigation principale"] button', /^Équipe/);
      await principal.cliquer('button', /^Activer le partage Wi-Fi local/);
      const actif = await principal.app.attendre<string>(
        `return document.querySelector('[data-testid="etat-partage-lan"]')?.textContent ?? ''`,
        (v) => v.startsWith('Actif · '),
      );
      const port = Number(/:(\d+)\/?$/.exec(actif)![1]);
      await principal.saisir('Nom complet *', 'Fatou Diallo');
      await principal.saisir('Identifiant *', 'fatou.d');
      await principal.saisir('Mot de passe *', 'couture1');
      await principal.saisir('PIN (6 chiffres) *', '123456');
      await principal.cliquer('form.equipe-creation button[type="submit"]', /./);
      const cree = await principal.attendreTexte(/Invitation \d{6} valable 15 minutes prête/);
      const code = /\d{6}/.exec(cree)![0];

      // The phone, under the LAN host name: not a secure context.
      telephone = await navigateur.newContext({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });
      let page: Page = await telephone.newPage();
      const erreurs: string[] = [];
      page.on('pageerror', (e) => erreurs.push(e.message));
      await page.goto(`http://korvel.lan:${port}/rejoindre-equipe?invite=${code}`);
      await page.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor(ATTENTE);
      expect(await page.evaluate(() => [window.isSecureContext, typeof crypto.subtle])).toEqual([false, 'undefined']);
      expect(await page.getByLabel("Code d'invitation à 6 chiffres *").inputValue()).toBe(code);
      await page.getByRole('button', { name: "Valider le code d'invitation" }).tap();
      await page
        .getByText(
          'Invitation validée pour Fatou Diallo. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
        )
        .waitFor(ATTENTE);

      // The secrets from the keyboard; the initial PIN pasted with spaces.
      await page.getByLabel('Mot de passe initial (remis par le Propriétaire) *').focus();
      await page.keyboard.type('couture1');
      await page.keyboard.press('Tab');
      await page.keyboard.insertText('12 34 56');
      expect(await page.getByLabel('Code PIN initial à 6 chiffres *').inputValue()).toBe('123456');
      for (const [libelle, valeur] of [
        ['Nouveau mot de passe personnel (6+ car.) *', 'fil-et-aiguille'],
        ['Confirmer le nouveau mot de passe *', 'fil-et-aiguille'],
        ['Nouveau PIN (6 chiffres) *', '654321'],
        ['Confirmer le nouveau PIN *', '654321'],
      ]) {
        await page.getByLabel(libelle).focus();
        await page.keyboard.type(valeur);
      }
      await page.keyboard.press('Enter');
      await page.getByRole('heading', { level: 1, name: /^Tableau de bord — / }).waitFor(ATTENTE_CONNEXION);
      const bandeau = page.locator('.bandeau-wifi');
      await bandeau.getByText('Connecté au Wi-Fi équipe').waitFor(ATTENTE);

      // An order from the phone reaches the principal's list, journalled in the collaborator's name.
      const nav = page.getByRole('navigation', { name: 'Navigation mobile' });
      await nav.getByRole('button').first().tap();
      await page.getByRole('button', { name: 'Ajouter Commande couture' }).tap();
      const remplir = async (cliente: string) => {
        await page.getByLabel(/^Cliente \/ Enfant/).fill(cliente);
        await page.getByLabel(/^Nb tenues/).fill('1');
        await page.getByLabel(/^Prix façon/).fill('15000');
        await page.getByLabel(/^Acompte versé/).fill('5000');
        await page.getByRole('button', { name: 'Enregistrer', exact: true }).tap();
      };
      await remplir('Mme Coura');
      await page.getByText('Enregistrement créé avec succès.').waitFor(ATTENTE);
      garderArtefact('deux-appareils-telephone.png', await page.screenshot({ fullPage: true }));

      await principal.cliquer('nav[aria-label="Navigation principale"] button', /^Commandes/);
      await principal.attendreTexte(/Mme Coura/, 15_000);
      const creations = (await principal.journal()).filter((e) => e.action === 'CREATION');
      expect(creations.map((e) => e.utilisateur)).toEqual(['fatou.d']);

      // Offline: the principal cannot be reached; two records show at once and wait.
      await telephone.route('**/api/wifi/**', (r) => r.abort('internetdisconnected'));
      await page.getByRole('button', { name: 'Ajouter Commande couture' }).tap();
      await remplir('Mme Diop');
      await page
        .getByText('Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.')
        .waitFor(ATTENTE);
      await page.getByRole('button', { name: 'Ajouter Commande couture' }).tap();
      await remplir('Mme Ekra');
      await bandeau.getByText('Hors ligne (brouillons locaux actifs)').waitFor(ATTENTE);
      await bandeau.getByText('2 opération(s) en attente').waitFor(ATTENTE);
      expect(await page.getByText('Mme Diop').count()).toBeGreaterThan(0);
      expect(await page.getByText('Mme Ekra').count()).toBeGreaterThan(0);
      garderArtefact('deux-appareils-hors-ligne.png', await page.screenshot());
      await telephone.unroute('**/api/wifi/**');
      await bandeau.getByText('Connecté au Wi-Fi équipe').waitFor(ATTENTE);
      await bandeau.getByText(/opération\(s\) en attente/).waitFor({ state: 'detached', ...ATTENTE });
      await principal.attendreTexte(/Mme Ekra/, 15_000);

      // Both sides edit Mme Coura's order from the same version: the owner its name and status, the phone
      // its name and payment.
      await page.getByRole('table').getByText('Mme Coura', { exact: true }).first().tap();
      await page.getByRole('button', { name: 'Modifier', exact: true }).tap();
      await principal.cliquer('button[data-col="modifier"]', /^Modifier .*Mme Coura$/);
      await principal.saisir('Cliente / Enfant', 'Mme Coura (atelier)');
      await principal.saisir('Avancement atelier', 'Prête pour essayage');
      await principal.cliquer('button', /^Mettre à jour/);
      await principal.attendreTexte(/Modifications enregistrées\./);
      // The principal's change reaches the server's copy with the next cycle.
      await new Promise((ok) => setTimeout(ok, 4_000));
      await page.getByLabel(/^Cliente \/ Enfant/).fill('Mme Coura (téléphone)');
      await page.getByLabel(/^Paiement/).selectOption('Airtel Money');
      await page.getByRole('button', { name: 'Mettre à jour' }).tap();
      let dialogue = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
      await dialogue.waitFor(ATTENTE);
      // The form gave way to the list; each one-sided change merged by itself, only the name is asked.
      expect(await page.getByRole('button', { name: 'Mettre à jour' }).count()).toBe(0);
      await dialogue.getByText(/Fusionné automatiquement\u00a0: Avancement atelier/).waitFor(ATTENTE);
      await dialogue.getByText(/Fusionné automatiquement\u00a0: Paiement/).waitFor(ATTENTE);
      expect(await dialogue.getByRole('radiogroup').or(dialogue.getByRole('group')).count()).toBe(1);
      expect(await dialogue.textContent()).not.toMatch(/HTTP|409|v1\b/);
      garderArtefact('deux-appareils-conflit.png', await page.screenshot());

      // "Reporter" only closes it: the count stays on the frame, and in a new tab signed in again.
      await dialogue.getByRole('button', { name: 'Reporter' }).tap();
      await dialogue.waitFor({ state: 'detached', ...ATTENTE });
      await page.getByRole('button', { name: '1 conflit à arbitrer' }).waitFor(ATTENTE);
      await page.close();
      page = await telephone.newPage();
      page.on('pageerror', (e) => erreurs.push(e.message));
      await page.goto(`http://korvel.lan:${port}/rejoindre-equipe`);
      await page.getByRole('tab', { name: /Connexion directe/ }).tap();
      await page.getByLabel('Identifiant collaborateur *').fill('fatou.d');
      await page.getByLabel('Identifiant collaborateur *').press('Tab');
      await page.getByLabel('Mot de passe personnel *').fill('fil-et-aiguille');
      await page.getByLabel('Code PIN personnel à 6 chiffres *').fill('654321');
      await page.keyboard.press('Enter');
      await page.getByRole('heading', { level: 1, name: /^Tableau de bord — / }).waitFor(ATTENTE_CONNEXION);
      await page.getByRole('button', { name: '1 conflit à arbitrer' }).tap();
      dialogue = page.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
      await dialogue.getByRole('radio', { name: /Ma version \(téléphone\)/ }).check();
      await dialogue.getByRole('button', { name: 'Enregistrer le résultat' }).tap();
      await dialogue.waitFor({ state: 'detached', ...ATTENTE });
      await principal.attendreTexte(/Mme Coura \(téléphone\)/, 15_000);
      const fusionnee = await principal.app.executerAsync<Record<string, unknown>[]>(
        `const fini = arguments[arguments.length - 1];
         const o = indexedDB.open(arguments[0]);
         o.onsuccess = () => {
           const r = o.result.transaction('commandes_couture').objectStore('commandes_couture').getAll();
           r.onsuccess = () => { o.result.close(); fini(r.result); };
         };`,
        NOM_BASE,
      );
      expect(fusionnee.find((f) => f.nom_cliente === 'Mme Coura (téléphone)')).toMatchObject({
        statut: 'Prête pour essayage',
        mode_paiement: 'Airtel Money',
      });

      // Revoked by the owner: the phone is back on the join screen with the server's message.
      await principal.cliquer('nav[aria-label="Navigation principale"] button', /^Équipe/);
      await principal.cliquer('button', /^Révoquer cet appareil/);
      await page.getByRole('heading', { name: "Rejoindre l'équipe" }).waitFor(ATTENTE);
      await page.getByText('Session révoquée par le Propriétaire.').waitFor(ATTENTE);
      expect(erreurs).toEqual([]);
    } finally {
      garderArtefact('deux-appareils-principal.png', await app.captureEcran().catch(() => Buffer.alloc(0)));
      await app.fermer();
    }
  }, 420_000);
});
