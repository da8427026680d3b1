// The team screen in Chromium on the built interface, with the real IndexedDB:
// the owner creates a collaborator from the keyboard, hands over the invitation
// (the QR code shown is read back from a screenshot), validates the code,
// revokes and restores the account; the lock screen follows each change; a
// manager reaches the journal and nothing of the team or the settings; the
// screen fits a 360 px phone.
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import { describe, expect, it } from 'vitest';
import jsQR from 'jsqr';
import type { BrowserContextOptions, Page } from 'playwright-core';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
import { profilsNeufs } from './outils/profil';
import { NOM_BASE } from './outils/proprietaire';

const ATTENTE = { timeout: 30_000 };
const TABLEAU = /^Tableau de bord — /;
const PIN_PROPRIETAIRE = '246810';

const env = chromiumSurSite();

/** An account as the store keeps it, with a real PIN hash when a PIN is given. */
function compte(champs: Record<string, unknown>, pin?: string): Record<string, unknown> {
  if (!pin) return champs;
  const sel = randomBytes(16).toString('hex');
  return {
    ...champs,
    sel_hex: sel,
    pin_hash_hex: pbkdf2Sync(pin, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex'),
  };
}

const PROPRIETAIRE = { id: 'e2e-proprio', identifiant: 'awa', nom_complet: 'Awa Mbemba', role: 'proprietaire', actif: true };

/** Runs in the page: writes the accounts, and the session key when one is named. */
function ecrireComptes({ nom, comptes, session }: { nom: string; comptes: object[]; session: string | null }): Promise<void> {
  return new Promise<void>((ok, ko) => {
    const ouverture = indexedDB.open(nom);
    ouverture.onerror = () => ko(ouverture.error);
    ouverture.onsuccess = () => {
      const db = ouverture.result;
      const tx = db.transaction(['comptes'], 'readwrite');
      for (const c of comptes) tx.objectStore('comptes').put(c);
      tx.oncomplete = () => {
        db.close();
        if (session) sessionStorage.setItem('korvel-session-uid', session);
        ok();
      };
      tx.onerror = () => ko(tx.error);
    };
  });
}

const ouvrirProfil = profilsNeufs(env);

/** A fresh profile on the built interface, with these accounts already stored. */
function ouvrir(comptes: object[], session: string | null, options: BrowserContextOptions = {}): Promise<Page> {
  return ouvrirProfil({
    ecrire: (page) => page.evaluate(ecrireComptes, { nom: NOM_BASE, comptes, session }),
    options: { viewport: { width: 1280, height: 900 }, ...options },
  });
}

const message = (page: Page) => page.getByRole('main').getByRole('status');

/** The QR code exactly as shown: a screenshot of the image, decoded by jsQR. */
async function lireQrAffiche(page: Page, code: string): Promise<string | null> {
  const png = await page.getByRole('img', { name: `QR Code invitation ${code}` }).screenshot();
  garderArtefact('equipe-qr.png', png);
  // Chromium turns the PNG back into pixels; jsQR shares no code with the encoder.
  const image = await page.evaluate(async (base64) => {
    const octets = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([octets], { type: 'image/png' }));
    const toile = new OffscreenCanvas(bitmap.width, bitmap.height);
    const dessin = toile.getContext('2d')!;
    dessin.drawImage(bitmap, 0, 0);
    return {
      largeur: bitmap.width,
      hauteur: bitmap.height,
      pixels: Array.from(dessin.getImageData(0, 0, bitmap.width, bitmap.height).data),
    };
  }, png.toString('base64'));
  return jsQR(Uint8ClampedArray.from(image.pixels), image.largeur, image.hauteur)?.data ?? null;
}

async function deverrouiller(page: Page, identifiant: string, pin: string, liste = false): Promise<void> {
  const champCompte = page.getByLabel('Compte *');
  if (liste) await champCompte.selectOption(identifiant);
  else await champCompte.fill(identifiant);
  await page.getByLabel('Code PIN (6 chiffres) *').fill(pin);
  await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
}

describe('équipe et invitations (Chromium)', () => {
  it('the owner creates a collaborator from the keyboard, hands over the invitation, revokes and restores the account', async () => {
    const page = await ouvrir([compte(PROPRIETAIRE, PIN_PROPRIETAIRE)], PROPRIETAIRE.id, {
      permissions: ['clipboard-read', 'clipboard-write'],
    });
    await page.getByRole('heading', { level: 1, name: TABLEAU }).waitFor(ATTENTE);
    const laterale = page.getByRole('navigation', { name: 'Navigation principale' });
    await laterale.getByRole('button', { name: 'Équipe' }).click();
    await page.getByRole('heading', { level: 1, name: 'Équipe & Wi-Fi local' }).waitFor(ATTENTE);

    // The whole form from the keyboard; the PIN is pasted with spaces, as copied from a note.
    await page.getByLabel('Nom complet *').focus();
    await page.keyboard.type('Fatou Diallo');
    await page.keyboard.press('Tab');
    await page.keyboard.type('Fatou.D');
    await page.keyboard.press('Tab');
    await page.keyboard.type('couture1');
    await page.keyboard.press('Tab');
    await page.evaluate(() => navigator.clipboard.writeText('12 34 56'));
    await page.keyboard.press('Control+V');
    expect(await page.getByLabel('PIN (6 chiffres) *').inputValue()).toBe('123456');
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => (document.activeElement as HTMLElement).getAttribute('id'))).toBe(
      await page.getByLabel('Rôle').getAttribute('id'),
    );
    // Tab into the filled telephone field selects it: End keeps the dialling code.
    await page.keyboard.press('Tab');
    await page.keyboard.press('End');
    await page.keyboard.type('06 123 45 67');
    expect(await page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 06 123 45 67');
    // ... while typing over the selected Wi-Fi name replaces it.
    await page.keyboard.press('Tab');
    await page.keyboard.type('Atelier Awa');
    expect(await page.getByLabel('Nom Wi-Fi').inputValue()).toBe('Atelier Awa');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');

    const cree = message(page).getByText(
      /^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/,
    );
    await cree.waitFor(ATTENTE);
    const code = /Invitation (\d{6})/.exec((await cree.textContent()) ?? '')![1];
    const lien = `${env.site.url.replace(/\/+$/, '')}/rejoindre-equipe?invite=${code}`;
    expect(await page.getByLabel('Nom complet *').inputValue()).toBe('');
    expect(await page.getByLabel('PIN (6 chiffres) *').inputValue()).toBe('');

    // Code, link, message and QR code of the invitation just made.
    const invitation = page.locator('.equipe-invitation');
    expect(await invitation.getByText("Code d'invitation 15 minutes :").textContent()).toBe(
      `Code d'invitation 15 minutes : ${code}`,
    );
    expect(await invitation.getByText('Lien exact :').textContent()).toBe(`Lien exact : ${lien}`);
    const texte = (await invitation.getByLabel("Message d'invitation").textContent()) ?? '';
    expect(texte).toContain('Bonjour *Fatou Diallo*,');
    expect(texte).toContain(`${lien}\nCode d'invitation : *${code}*`);
    expect(texte).toContain('Connectez votre appareil à Atelier Awa.');
    expect(texte).toContain('votre identifiant *fatou.d*');
    expect(await page.getByText('Scanner pour rejoindre').isVisible()).toBe(true);
    expect(await lireQrAffiche(page, code)).toBe(lien);
    await page.getByRole('button', { name: 'Copier le lien' }).click();
    await message(page).getByText("Lien d'invitation exact copié dans le presse-papiers.").waitFor(ATTENTE);
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(lien);
    garderArtefact('equipe-invitation.png', await page.screenshot({ fullPage: true }));

    // The code checked on this device, from the keyboard.
    await page.getByLabel('Code d’invitation à vérifier').focus();
    await page.keyboard.type(code);
    await page.keyboard.press('Enter');
    await message(page)
      .getByText(`Invitation ${code} vérifiée et validée pour Fatou Diallo (fatou.d). Ce collaborateur peut se connecter.`)
      .waitFor(ATTENTE);

    const ligne = page.getByRole('row').filter({ has: page.getByRole('rowheader', { name: 'fatou.d' }) });
    expect(await ligne.getByText('À personnaliser').isVisible()).toBe(true);
    await ligne.getByRole('button', { name: 'Révoquer fatou.d' }).click();
    await message(page).getByText('Accès de fatou.d révoqué immédiatement.').waitFor(ATTENTE);
    expect(await ligne.getByText('Révoqué').isVisible()).toBe(true);
    expect(await ligne.getByRole('button', { name: /^Inviter/ }).count()).toBe(0);

    // Revoked: refused on the lock screen with the right PIN.
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await page.getByText('Session verrouillée manuellement.').waitFor(ATTENTE);
    await deverrouiller(page, 'fatou.d', '123456');
    await page.getByText('Ce compte a été révoqué par le Propriétaire.').waitFor(ATTENTE);

    // Restored by the owner, the same PIN opens the principal device, with an operator's menus.
    await deverrouiller(page, 'awa', PIN_PROPRIETAIRE);
    await page.getByRole('heading', { level: 1, name: TABLEAU }).waitFor(ATTENTE);
    await laterale.getByRole('button', { name: 'Équipe' }).click();
    await ligne.getByRole('button', { name: 'Réactiver fatou.d' }).click();
    await message(page).getByText('Compte fatou.d réactivé.').waitFor(ATTENTE);
    expect(await ligne.getByText('Actif', { exact: true }).isVisible()).toBe(true);
    await page.getByRole('button', { name: 'Verrouiller la session' }).click();
    await deverrouiller(page, 'fatou.d', '123456', true);
    await page.getByRole('heading', { level: 1, name: TABLEAU }).waitFor(ATTENTE);
    expect(await laterale.getByRole('button', { name: 'Équipe' }).count()).toBe(0);
    expect(await laterale.getByRole('button', { name: 'Audit' }).count()).toBe(0);
  });

  it('a manager reaches the journal, and neither the team nor the settings by any way', async () => {
    const gestionnaire = { id: 'e2e-gest', identifiant: 'moussa', nom_complet: 'Moussa Ba', role: 'gestionnaire', actif: true };
    const page = await ouvrir([PROPRIETAIRE, gestionnaire], gestionnaire.id);
    await page.getByRole('heading', { level: 1, name: TABLEAU }).waitFor(ATTENTE);
    const laterale = page.getByRole('navigation', { name: 'Navigation principale' });
    expect(await laterale.getByRole('button').allTextContents()).not.toContain('Équipe');
    expect(await page.getByRole('button', { name: 'Paramètres' }).count()).toBe(0);

    await laterale.getByRole('button', { name: 'Audit' }).click();
    await page.getByRole('heading', { level: 1, name: "Journal d'audit chaîné (SHA-256)" }).waitFor(ATTENTE);
    await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    await page.locator('.journal-resultat').waitFor(ATTENTE);

    // An address naming a screen loads the dashboard, as any address does; a
    // changed fragment alone leaves the page where it is.
    for (const adresse of ['?ecran=parametres', '#equipe', '#/parametres']) {
      await page.goto(new URL(adresse, env.site.url).href);
      await page.getByRole('heading', { level: 1, name: TABLEAU }).waitFor(ATTENTE);
      expect(await page.getByLabel('Nom complet *').count()).toBe(0);
      expect(await page.getByLabel('Ville signature').count()).toBe(0);
    }

    // The phone menus list the journal and neither of the others.
    await page.setViewportSize({ width: 390, height: 800 });
    await page.getByRole('button', { name: 'Plus', exact: true }).click();
    const plus = page.getByRole('dialog', { name: 'Menu Plus' });
    const entrees = await plus.getByRole('button').allTextContents();
    expect(entrees.some((t) => t.includes('Audit SHA-256'))).toBe(true);
    expect(entrees.some((t) => t.includes('Équipe') || t.includes('Paramètres'))).toBe(false);
  });

  it('fits a 360 px phone with an invitation shown', async () => {
    const page = await ouvrir([PROPRIETAIRE], PROPRIETAIRE.id, { viewport: { width: 360, height: 740 } });
    await page.getByRole('heading', { level: 1, name: TABLEAU }).waitFor(ATTENTE);
    await page.getByRole('button', { name: 'Plus', exact: true }).click();
    await page.getByRole('dialog', { name: 'Menu Plus' }).getByRole('button', { name: 'Équipe & Wi-Fi' }).click();
    await page.getByLabel('Nom complet *').fill('Aminata Koulibaly-Ndiaye de la Maison Mère');
    await page.getByLabel('Identifiant *').fill('aminata.koulibaly-ndiaye.atelier');
    await page.getByLabel('Mot de passe *').fill('couture1');
    await page.getByLabel('PIN (6 chiffres) *').fill('654321');
    await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
    await message(page)
      .getByText(/^Collaborateur créé/)
      .waitFor(ATTENTE);
    await page.getByText('Scanner pour rejoindre').waitFor(ATTENTE);

    const largeurs = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth,
      fenetre: document.documentElement.clientWidth,
      qr: document.querySelector('.equipe-qr img')!.getBoundingClientRect().right,
    }));
    garderArtefact('equipe-360.png', await page.screenshot({ fullPage: true }));
    expect(largeurs.page).toBeLessThanOrEqual(largeurs.fenetre);
    expect(largeurs.qr).toBeLessThanOrEqual(largeurs.fenetre);
  });
});
