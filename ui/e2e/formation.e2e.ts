// Training in Chromium, as an apprentice uses it: practice records made in
// practice mode stay out of the real list, the dashboard counts, the LAN
// snapshot and the sync package, and real records stay out of practice; the
// five evaluations passed with the mouse and the keyboard lead to the diploma,
// and the certificate PDF carries its title, name, statement, reference and
// the maker's three images.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Browser, Download, Page } from 'playwright-core';
import { MODULES } from '../src/core/modules/liste-modules';
import { STRUCTURE_DEFAUT } from '../src/core/structure';
import type { Fiche } from '../src/core/types-base';
import { construireSnapshot } from '../src/lan/principal/snapshot';
import { questionsModule } from '../src/training/questions';
import { garderArtefact } from './outils/artefacts';
import { chromiumSurSite } from './outils/environnement';
import { NOM_BASE, entrerEnProprietaire } from './outils/proprietaire';

const ATTENTE = { timeout: 30_000 };
const APPRENANT = 'Awa Mbemba'; // the owner written by entrerEnProprietaire
const [COMMANDES] = MODULES;
const dossier = mkdtempSync(join(tmpdir(), 'korvel-e2e-formation-'));

function commande(i: number) {
  const quand = new Date(Date.UTC(2026, 10, 1, 8, i)).toISOString();
  return {
    id: `reelle-${i}`,
    op_uuid: `op-reelle-${i}`,
    version_enregistrement: 1,
    cree_le: quand,
    modifie_le: quand,
    est_exemple: false,
    est_formation: false,
    numero_commande: `CMD-2026-00${i + 1}`,
    date_commande: '29/11/2026',
    date_livraison: '15/12/2026',
    nom_cliente: `Mme Réelle ${i + 1}`,
    type_tenue: 'Robe pagne / Wax',
    tissu_fourni: 'Tissu apporté par cliente',
    quantite: 1,
    prix_unitaire: 20000,
    montant_total: 20000,
    montant_verse: 0,
    reste_a_payer: 20000,
    mode_paiement: 'Espèces',
    statut: 'En couture',
  };
}

async function ouvrir(navigateur: Browser, url: string): Promise<Page> {
  const contexte = await navigateur.newContext({ viewport: { width: 1366, height: 768 }, acceptDownloads: true });
  const page = await contexte.newPage();
  const erreurs: string[] = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  (page as Page & { erreurs: string[] }).erreurs = erreurs;
  await page.goto(url);
  await page.waitForFunction(async (nom) => (await indexedDB.databases()).some((d) => d.name === nom), NOM_BASE);
  await entrerEnProprietaire(page, { commandes_couture: [commande(0), commande(1)] });
  await page.reload();
  await page.waitForSelector('.espace[data-ecran="accueil"]', ATTENTE);
  return page;
}

const laterale = (page: Page) => page.getByRole('navigation', { name: 'Navigation principale' });

async function ouvrirFormation(page: Page) {
  await laterale(page).getByRole('button', { name: 'Formation', exact: true }).click();
  await page.getByRole('heading', { level: 1, name: 'Formation officielle — KORVEL Vestora' }).waitFor(ATTENTE);
  await page.locator('.formation-cartes:not([aria-busy])').waitFor(ATTENTE);
}

async function telecharger(page: Page, action: () => Promise<unknown>): Promise<{ nom: string; chemin: string }> {
  const [telechargement] = (await Promise.all([page.waitForEvent('download', ATTENTE), action()])) as [Download, unknown];
  const chemin = join(dossier, telechargement.suggestedFilename());
  await telechargement.saveAs(chemin);
  return { nom: telechargement.suggestedFilename(), chemin };
}

/** Every record of a table as IndexedDB holds it, practice ones included. */
function lireTable(page: Page, table: string): Promise<Fiche[]> {
  return page.evaluate(
    ({ nom, table }) =>
      new Promise<Fiche[]>((ok, ko) => {
        const o = indexedDB.open(nom);
        o.onerror = () => ko(o.error);
        o.onsuccess = () => {
          const r = o.result.transaction(table).objectStore(table).getAll();
          r.onsuccess = () => {
            o.result.close();
            ok(r.result as Fiche[]);
          };
          r.onerror = () => ko(r.error);
        };
      }),
    { nom: NOM_BASE, table },
  );
}

const texteNormalise = (t: string) => t.replace(/\s+/g, ' ').trim();

describe('formation (Chromium)', () => {
  const env = chromiumSurSite();

  it('keeps practice records apart from the real list, the counts, the LAN snapshot and the sync package', async () => {
    const page = await ouvrir(env.navigateur, env.site.url);
    await ouvrirFormation(page);
    await page.getByRole('button', { name: `S'entraîner en mode formation — ${COMMANDES.nom}` }).click();
    await page.getByText('Mode formation — Données fictives isolées').waitFor(ATTENTE);
    const recherche = page.getByRole('searchbox', { name: `Rechercher dans ${COMMANDES.nom}` });
    await recherche.waitFor(ATTENTE);
    // Real records never show in practice mode.
    await page.getByText('Aucun élément enregistré dans ' + COMMANDES.nom + '.').waitFor(ATTENTE);
    expect(await page.getByText('Mme Réelle 1').count()).toBe(0);

    await page.getByRole('button', { name: 'Ajouter Commande couture' }).click();
    await page.getByLabel(/^Cliente \/ Enfant/).fill('Mme Fictive Exercice');
    await page.getByLabel(/^Nb tenues/).fill('1');
    await page.getByLabel(/^Prix façon/).fill('15000');
    await page.getByLabel(/^Acompte versé/).fill('0');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await page.getByText('Enregistrement créé avec succès.').waitFor(ATTENTE);
    await page.getByText('Mme Fictive Exercice').first().waitFor(ATTENTE);
    expect(await page.getByText('Mme Réelle 1').count()).toBe(0);

    // Back to real work: the real records, never the practice one.
    await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await page.getByText('Mode formation — Données fictives isolées').waitFor({ state: 'detached' });
    await page.getByText('Mme Réelle 1').first().waitFor(ATTENTE);
    await page.getByText('Mme Réelle 2').first().waitFor();
    expect(await page.getByText('Mme Fictive Exercice').count()).toBe(0);

    // The store does hold it, flagged: the practice is kept, only kept apart.
    const enregistrees = await lireTable(page, COMMANDES.table);
    expect(enregistrees.map((f) => [f.nom_cliente, f.est_formation]).sort()).toEqual([
      ['Mme Fictive Exercice', true],
      ['Mme Réelle 1', false],
      ['Mme Réelle 2', false],
    ]);

    // Dashboard counts.
    await laterale(page).getByRole('button', { name: 'Accueil', exact: true }).click();
    const acces = page.getByRole('button', { name: new RegExp(`^${COMMANDES.nom}`) });
    await expect.poll(() => acces.locator('.tdb-badge').textContent(), ATTENTE).toBe('2');
    expect(
      await page.locator('.tdb-carte', { hasText: 'Total enregistrements' }).locator('.tdb-carte-valeur').textContent(),
    ).toBe('2');

    // The training card counts its practice record.
    await ouvrirFormation(page);
    const carte = page.getByRole('listitem').filter({ has: page.getByRole('heading', { name: COMMANDES.nom }) });
    expect(texteNormalise((await carte.locator('.formation-carte-detail').textContent())!)).toContain(
      "Fiches d'entraînement créées : 1 · Note : À évaluer",
    );

    // The LAN snapshot builder, given every record the store holds.
    const snapshot = construireSnapshot({
      application: { nom: 'KORVEL Vestora', version: '1.0.1', identifiantPaquet: 'com.korvel.vestora' },
      structure: STRUCTURE_DEFAUT,
      comptes: [],
      invitations: [],
      tables: { [COMMANDES.table]: enregistrees },
      tombstones: [],
    });
    expect(snapshot.tables[COMMANDES.table].map((f) => f.nom_cliente).sort()).toEqual(['Mme Réelle 1', 'Mme Réelle 2']);

    // The sync package downloaded from the team screen.
    await laterale(page).getByRole('button', { name: 'Équipe', exact: true }).click();
    const { chemin } = await telecharger(page, () => page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).click());
    const paquet = JSON.parse(readFileSync(chemin, 'utf8')) as { tables: Record<string, Fiche[]> };
    expect(paquet.tables[COMMANDES.table].map((f) => f.nom_cliente).sort()).toEqual(['Mme Réelle 1', 'Mme Réelle 2']);
    expect(JSON.stringify(paquet)).not.toContain('Fictive');

    expect((page as Page & { erreurs: string[] }).erreurs).toEqual([]);
    await page.context().close();
  });

  it('passes the five modules, shows the diploma and downloads a certificate PDF with its text and images', async () => {
    const page = await ouvrir(env.navigateur, env.site.url);
    await ouvrirFormation(page);

    for (const [n, module] of MODULES.entries()) {
      await page.getByRole('button', { name: `Passer l'évaluation (/20) — ${module.nom}` }).click();
      const evaluation = page.getByRole('form', { name: `Évaluation vérifiée — ${module.nom} (notée sur 20)` });
      await evaluation.waitFor();
      const questions = questionsModule(module);
      if (n === 0) {
        // Keyboard only: Tab into each question, arrows to the right option.
        for (const q of questions) {
          await page.keyboard.press('Tab');
          if (q.bonneIndex === 0) await page.keyboard.press('Space');
          for (let i = 0; i < q.bonneIndex; i++) await page.keyboard.press('ArrowDown');
        }
        await page.keyboard.press('Tab'); // "Annuler"
        await page.keyboard.press('Tab');
        await page.keyboard.press('Enter');
      } else {
        for (const [i, q] of questions.entries()) {
          await evaluation
            .getByRole('group', { name: new RegExp(`^Question ${i + 1}/5`) })
            .getByText(q.options[q.bonneIndex], { exact: true })
            .click();
        }
        await evaluation.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
      }
      await page
        .getByText(`Évaluation réussie pour « ${module.nom} » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !`)
        .waitFor(ATTENTE);
      const carte = page.getByRole('listitem').filter({ has: page.getByRole('heading', { name: module.nom }) });
      expect(await carte.locator('.formation-badge').textContent()).toBe('Réussi');
    }
    await page.getByText('Progression : 5 module(s) réussi(s) sur 5').waitFor();

    await page.getByRole('heading', { name: 'Diplôme officiel KORVEL de fin de formation acquis' }).waitFor();
    await page.getByRole('button', { name: 'Ouvrir le diplôme officiel KORVEL' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Titre officiel KORVEL' });
    await dialogue.getByRole('heading', { name: 'Diplôme officiel KORVEL', exact: true }).waitFor();
    expect(texteNormalise((await dialogue.textContent())!)).toContain(
      `KORVEL certifie que ${APPRENANT} a réussi l'intégralité des 5 modules de formation à l'utilisation de KORVEL Vestora.`,
    );
    garderArtefact('formation-diplome-ecran.png', await page.screenshot());
    await dialogue.getByRole('button', { name: 'Fermer', exact: true }).click();
    await dialogue.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: `Certificat officiel — ${COMMANDES.nom}` }).click();
    await dialogue.getByRole('heading', { name: 'Certificat de réussite KORVEL', exact: true }).waitFor();
    const { nom, chemin } = await telecharger(page, () =>
      dialogue.getByRole('button', { name: 'Télécharger en PDF officiel' }).click(),
    );
    const reference = /^Certificat-KORVEL-(CERT-VST-MODULE1-\d{4})\.pdf$/.exec(nom)?.[1];
    expect(reference, nom).toBeDefined();
    await dialogue.getByText(`Fichier « ${nom} » téléchargé.`).waitFor(ATTENTE);

    const texte = texteNormalise(execFileSync('pdftotext', [chemin, '-']).toString());
    expect(texte).toContain('CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE');
    expect(texte).toContain(`Décerné à ${APPRENANT}`);
    expect(texte).toContain(
      `KORVEL certifie que ${APPRENANT} a réussi avec succès le module « ${COMMANDES.nom} » de la formation officielle à l'utilisation de KORVEL Vestora, avec la note vérifiée de 20/20 (seuil requis : 14/20).`,
    );
    expect(texte).toContain(`Réf. : ${reference}`);
    expect(execFileSync('pdffonts', [chemin]).toString()).toMatch(/Roboto-Medium /);
    // Logo, signature and stamp; a transparent PNG adds its mask as an "smask" row.
    const images = execFileSync('pdfimages', ['-list', chemin])
      .toString()
      .split('\n')
      .slice(2)
      .filter((l) => l.trim().split(/\s+/)[2] === 'image');
    expect(images).toHaveLength(3);

    execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', '-singlefile', chemin, join(dossier, 'certificat')]);
    garderArtefact('formation-certificat.png', readFileSync(join(dossier, 'certificat.png')));
    garderArtefact('formation-certificat.pdf', readFileSync(chemin));

    expect((page as Page & { erreurs: string[] }).erreurs).toEqual([]);
    await page.context().close();
  }, 180_000);
});
