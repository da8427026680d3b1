// The lock screen of the real window (WebKitGTK under Xvfb): five wrong PINs
// typed at the keyboard make it wait, the wait survives closing and opening
// the window again, and each wrong PIN is journalled under the account, never
// with the PIN.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pbkdf2Sync } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { SessionApp } from './outils/webdriver';
import { demarrerPiloteMaison, FENETRE_DISPONIBLE, lireJournalFenetre, type PiloteMaison } from './outils/fenetre';
import { NOM_BASE } from './outils/proprietaire';

const SEL = '00112233445566778899aabbccddeeff';
const PIN = '246810';
const CHAMP_PIN = 'input[type="password"]';

/** The alert line and whether the PIN field takes input. */
const ETAT = `const champ = document.querySelector(${JSON.stringify(CHAMP_PIN)});
  return { alerte: document.querySelector('[role="alert"]')?.textContent ?? '', actif: !!champ && !champ.disabled };`;

async function ecranVerrouillage(app: SessionApp): Promise<void> {
  await app.attendre<boolean>(`return !!document.querySelector(${JSON.stringify(CHAMP_PIN)})`, (v) => v, 30_000);
}

describe.skipIf(!FENETRE_DISPONIBLE)('écran de verrouillage de la fenêtre réelle', () => {
  let fenetre: PiloteMaison | undefined;
  let donnees: string;

  beforeAll(async () => {
    donnees = mkdtempSync(join(tmpdir(), 'korvel-verrou-'));
    fenetre = await demarrerPiloteMaison();
  });
  afterAll(() => {
    fenetre?.arreter();
    rmSync(donnees, { recursive: true, force: true });
  });

  it('cinq codes PIN faux : attente gardée après réouverture, échecs journalisés sans le PIN', async () => {
    let app = await fenetre!.pilote.ouvrirApplication(['--donnees', donnees]);
    try {
      // The owner with a real PIN hash, written where the interface keeps accounts.
      const hash = pbkdf2Sync(PIN, Buffer.from(SEL, 'hex'), 600_000, 32, 'sha256').toString('hex');
      await app.attendre<boolean>(`return indexedDB.databases().then((l) => l.some((d) => d.name === '${NOM_BASE}'))`, (v) => v);
      await app.executerAsync(
        `const fini = arguments[arguments.length - 1];
         const o = indexedDB.open(arguments[0]);
         o.onsuccess = () => {
           const tx = o.result.transaction('comptes', 'readwrite');
           tx.objectStore('comptes').put({ id: 'e2e-proprio', identifiant: 'awa', nom_complet: 'Awa Mbemba', role: 'proprietaire',
             actif: true, sel_hex: arguments[1], pin_hash_hex: arguments[2] });
           tx.oncomplete = () => { o.result.close(); fini('ok'); };
         };`,
        NOM_BASE,
        SEL,
        hash,
      );
      await app.executer('location.reload()');
      await ecranVerrouillage(app);
      for (let i = 1; i <= 5; i++) {
        await app.attendre<{ actif: boolean }>(ETAT, (v) => v.actif);
        // \uE007: the Enter key, as WebDriver sends it.
        await app.taper(CHAMP_PIN, `13579${i}\uE007`);
        await app.attendre<{ alerte: string }>(ETAT, (v) => v.alerte !== '', 30_000);
      }
      const bloque = await app.attendre<{ alerte: string; actif: boolean }>(ETAT, (v) => /Réessayez dans/.test(v.alerte));
      expect(bloque.actif).toBe(false);
      expect(bloque.alerte).toMatch(/^Trop de codes PIN incorrects\. Réessayez dans [23]\d s\.$/);
    } finally {
      await app.fermer();
    }

    app = await fenetre!.pilote.ouvrirApplication(['--donnees', donnees]);
    try {
      await ecranVerrouillage(app);
      const apres = await app.attendre<{ alerte: string; actif: boolean }>(ETAT, (v) => v.alerte !== '');
      expect(apres.alerte).toMatch(/^Trop de codes PIN incorrects\. Réessayez dans \d+ s\.$/);
      expect(apres.actif).toBe(false);
      const journal = await lireJournalFenetre(app);
      const echecs = journal.filter((e) => e.action === 'ECHEC_CONNEXION');
      expect(echecs.map((e) => [e.utilisateur, e.details])).toEqual([1, 2, 3, 4, 5].map((n) => ['awa', `echecs=${n}`]));
      expect(JSON.stringify(journal)).not.toMatch(/13579/);
    } finally {
      await app.fermer();
    }
  }, 240_000);
});
