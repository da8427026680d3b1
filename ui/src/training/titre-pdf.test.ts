// @vitest-environment node
// Renders real certificate and diploma files and reads them back with poppler-utils.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { describe, expect, it, vi } from 'vitest';
import { pdfBase64 } from '../documents/pdf/moteur-pdf';
import { EDITEUR } from './editeur';
import type { ImagesEditeur } from './medias-editeur';
import { definitionTitrePdf, messageNoteInsuffisante, titreFormationPdf, type TitreFormation } from './titre-pdf';

const ARTEFACTS = resolve(__dirname, '..', '..', '..', 'artefacts', 'formation');
const MEDIAS = resolve(__dirname, '..', '..', 'public', 'medias', 'editeur');
const dossier = mkdtempSync(join(tmpdir(), 'korvel-titre-'));
vi.setConfig({ testTimeout: 60_000 });

const png = (nom: string) => `data:image/png;base64,${readFileSync(join(MEDIAS, `${nom}.png`)).toString('base64')}`;
const IMAGES: ImagesEditeur = { logo: png('logo-korvel'), signature: png('signature-manager'), cachet: png('cachet-korvel') };

const certificat: TitreFormation = {
  genre: 'certificat', apprenant: 'Awa Diallo', module: 'Fiches clientes, carnets de mesures femmes et enfants',
  note: 16, dateReussite: '03/11/2026', dateDelivrance: '03/11/2026', reference: 'CERT-VST-MODULE2-4821',
};

async function rendre(t: TitreFormation, nom: string): Promise<string> {
  const chemin = join(dossier, `${nom}.pdf`);
  writeFileSync(chemin, Buffer.from(await pdfBase64(definitionTitrePdf(t, IMAGES)), 'base64'));
  mkdirSync(ARTEFACTS, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '72', '-singlefile', chemin, join(ARTEFACTS, nom)]);
  return chemin;
}
const outil = (commande: string, ...args: string[]) => execFileSync(commande, args).toString();
/** Text with line breaks and runs of blanks as single spaces, for sentences that wrap. */
const aplati = (pdf: string) => outil('pdftotext', pdf, '-').replace(/\s+/g, ' ');

describe('certificate PDF', () => {
  it('carries the title, learner, statement, reference, dates, the whole Roboto family and three images on one page', async () => {
    const pdf = await rendre(certificat, 'certificat-module2');
    expect(outil('pdfinfo', pdf)).toMatch(/Pages:\s+1\b/);
    expect(outil('pdfinfo', pdf)).toMatch(/Page size:\s+595\.28 x 841\.89 pts \(A4\)/);
    const t = aplati(pdf);
    for (const attendu of [
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      'Décerné à',
      'Awa Diallo',
      "KORVEL certifie que Awa Diallo a réussi avec succès le module « Fiches clientes, carnets de mesures femmes et enfants » de la formation officielle à l'utilisation de KORVEL Vestora, avec la note vérifiée de 16/20 (seuil requis : 14/20).",
      'Réf. : CERT-VST-MODULE2-4821',
      'Réussite : 03/11/2026',
      'Délivré le : 03/11/2026',
      'Application métier KORVEL Vestora (v1.0.1)',
      'Module validé Fiches clientes, carnets de mesures femmes et enfants — Note 16/20',
      'Date de réussite / Date de délivrance 03/11/2026 / 03/11/2026',
      'Fait à Brazzaville, le 03/11/2026',
      'POUR KORVEL',
      'Le Manager',
      EDITEUR.manager,
      EDITEUR.slogan,
    ]) {
      expect(t).toContain(attendu);
    }
    expect(t).toMatch(/Réf\. CERT-VST-MODULE2-4821 · Page 1 ?\/ ?1/);
    const polices = outil('pdffonts', pdf);
    for (const face of ['Roboto-Regular', 'Roboto-Medium', 'Roboto-Italic', 'Roboto-MediumItalic']) {
      expect(polices).toMatch(new RegExp(`\\+${face}\\s+CID TrueType\\s+Identity-H\\s+yes`));
    }
    const images = outil('pdfimages', '-list', pdf).match(/^\s*1\s+\d+\s+image\s+(\d+)\s+(\d+)/gm);
    expect(images).toHaveLength(3);
  });

  it('words the diploma for the whole course', async () => {
    const pdf = await rendre(
      { ...certificat, genre: 'diplome', module: '', reference: 'DIPL-VST-0917', dateReussite: '20/11/2026', dateDelivrance: '20/11/2026' },
      'diplome',
    );
    const t = aplati(pdf);
    expect(t).toContain('DIPLÔME OFFICIEL KORVEL DE FIN DE FORMATION');
    expect(t).toContain(
      "KORVEL certifie que Awa Diallo a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier KORVEL Vestora (v1.0.1).",
    );
    expect(t).toContain('Parcours validé Intégralité des 5 modules métier');
    expect(t).not.toContain('Module validé');
    // pdftotext may drop the narrow blanks around the slash.
    expect(t).toMatch(/Réf\. DIPL-VST-0917 · Page 1 ?\/ ?1/);
  });
});

describe("maker's images", () => {
  // Printed size in points; 300 dots per inch at that size is the least a print needs.
  it.each([
    ['logo-korvel', 120, 60],
    ['signature-manager', 118, 76],
    ['cachet-korvel', 94, 94],
  ])('%s.png is a PNG at print resolution', (nom, largeurPt, hauteurPt) => {
    const octets = readFileSync(join(MEDIAS, `${nom}.png`));
    expect(octets.subarray(1, 4).toString()).toBe('PNG');
    const [largeur, hauteur] = [octets.readUInt32BE(16), octets.readUInt32BE(20)];
    expect(Math.min((largeur / largeurPt) * 72, (hauteur / hauteurPt) * 72)).toBeGreaterThanOrEqual(300);
  });
});

describe('titreFormationPdf', () => {
  it('saves under the title file name without opening it', async () => {
    const enregistrer = vi.fn(async () => ({ ok: true, message: 'Fichier enregistré dans : x' }));
    const r = await titreFormationPdf('diplome', 'Awa Diallo', '', 0, '20/11/2026', '20/11/2026', 'DIPL-VST-0917', {
      images: IMAGES, enregistrer,
    });
    expect(r.ok).toBe(true);
    expect(enregistrer).toHaveBeenCalledWith('Diplome-KORVEL-DIPL-VST-0917.pdf', 'application/pdf', expect.stringMatching(/^JVBERi0/), false);
  });

  it.each([12, 0, Number.NaN])('never issues a certificate for a mark of %s', async (note) => {
    const enregistrer = vi.fn();
    const r = await titreFormationPdf('certificat', 'Awa Diallo', 'Module', note, '03/11/2026', '03/11/2026', 'CERT-VST-MODULE1-0001', {
      images: IMAGES, enregistrer,
    });
    expect(r).toEqual({ ok: false, message: messageNoteInsuffisante(note) });
    expect(enregistrer).not.toHaveBeenCalled();
  });
});
