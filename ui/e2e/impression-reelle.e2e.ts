// Printing in the real window: the list's preview prints through the web
// view's own print operation, here to a PDF file instead of a printer, and a
// landscape list comes out on landscape paper.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { existsSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { garderArtefact } from './outils/artefacts';
import { demarrerPiloteMaison, entrerEnProprietaireFenetre, FENETRE_DISPONIBLE, type PiloteMaison } from './outils/fenetre';
import type { PiloteWebKit } from './outils/webdriver';

const commandes = Array.from({ length: 12 }, (_, i) => ({
  id: `e2e-cmd-${i}`, numero_commande: `CMD-2026-${String(i + 1).padStart(5, '0')}`, date_commande: '29/11/2026',
  date_livraison: '15/12/2026', nom_cliente: `Marie-Noëlle Mbemba ${i + 1}`, type_tenue: 'Robe de cérémonie',
  quantite: 3, prix_unitaire: 1234567, montant_total: 3703701, montant_verse: 0, reste_a_payer: 3703701, statut: 'En couture',
  version_enregistrement: 1, cree_le: '2026-11-29T08:00:00.000Z', modifie_le: '2026-11-29T08:00:00.000Z',
}));

async function attendreFichier(chemin: string, delaiMs = 60_000): Promise<void> {
  const fin = Date.now() + delaiMs;
  let taille = -1;
  while (Date.now() < fin) {
    const t = existsSync(chemin) ? statSync(chemin).size : -1;
    // Written in one go by the print job: done when the size stops moving.
    if (t > 0 && t === taille) return;
    taille = t;
    await new Promise((ok) => setTimeout(ok, 500));
  }
  throw new Error(`Aucun PDF imprimé dans ${chemin}`);
}

describe.skipIf(!FENETRE_DISPONIBLE)('impression dans la fenêtre réelle (WebKitGTK)', () => {
  let fenetre: PiloteMaison | undefined;
  let pilote: PiloteWebKit;
  let maison: string;
  let sortie: string;

  beforeAll(async () => {
    // The print operation writes its PDF there instead of asking for a printer.
    fenetre = await demarrerPiloteMaison((m) => ({ KORVEL_IMPRESSION_PDF: join(m, 'imprime.pdf') }));
    ({ pilote, maison } = fenetre);
    sortie = join(maison, 'imprime.pdf');
  });
  afterAll(() => fenetre?.arreter());

  it('prints a landscape list of orders on a landscape page and keeps the preview under the keyboard', async () => {
    const app = await pilote.ouvrirApplication(['--donnees', join(maison, 'donnees')]);
    try {
      await entrerEnProprietaireFenetre(app, { commandes_couture: commandes });
      await app.executer(`
        [...document.querySelectorAll('nav[aria-label="Navigation principale"] button')]
          .find((b) => b.textContent.includes('Commandes') || (b.getAttribute('aria-label') ?? '').startsWith('Commandes')).click();`);
      await app.attendre<boolean>(`return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Aperçu' && !b.disabled)`, (v) => v);
      await app.executer(`[...document.querySelectorAll('button')].find((b) => b.textContent === 'Aperçu').click()`);
      const etat = await app.attendre<{ page: string; paysage: boolean }>(
        `const d = document.querySelector('[role="dialog"]');
         return { page: d?.querySelector('.apercu-page')?.textContent ?? '', paysage: !!d?.querySelector('.feuille-landscape') }`,
        (v) => v.page !== '',
      );
      expect(etat).toEqual({ page: 'Page 1 / 2', paysage: true });
      garderArtefact('documents/fenetre-reelle-apercu-paysage.png', await app.captureEcran());

      await app.executer(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.includes('Imprimer')).focus()`);
      await app.executer(`document.activeElement.click()`);
      await attendreFichier(sortie);

      const infos = execFileSync('pdfinfo', [sortie]).toString();
      const [, largeur, hauteur] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(infos)!.map(Number);
      expect(largeur).toBeGreaterThan(hauteur);
      expect(Math.round(largeur)).toBe(842);
      const texte = execFileSync('pdftotext', ['-layout', sortie, '-']).toString();
      expect(texte).toContain('ÉTAT — COMMANDES');
      expect(texte).toContain('CMD-2026-00012');
      execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', sortie, join(maison, 'page1')]);
      garderArtefact('documents/fenetre-reelle-impression-paysage.png', execFileSync('cat', [join(maison, 'page1.png')]));

      // Focus came back from the print frame: the dialog still takes Escape.
      const focus = await app.attendre<boolean>(
        `return !document.querySelector('iframe') && !!document.activeElement?.closest('[role="dialog"]')`,
        (v) => v,
      );
      expect(focus).toBe(true);

      // The paper follows the document: the same list turned to portrait prints upright.
      rmSync(sortie);
      await app.executer(`document.querySelector('[role="dialog"] [role="radio"][data-testid$="portrait"]').click()`);
      await app.attendre<boolean>(`return !!document.querySelector('[role="dialog"] .feuille-portrait')`, (v) => v);
      await app.executer(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.includes('Imprimer')).click()`);
      await attendreFichier(sortie);
      const [, l2, h2] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(execFileSync('pdfinfo', [sortie]).toString())!.map(Number);
      expect(l2).toBeLessThan(h2);
    } finally {
      await app.fermer();
    }
    // Two print jobs in a real window on a shared machine.
  }, 150_000);
});
