// @vitest-environment node
// Renders real PDF files and reads them back with poppler-utils.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT, type Structure } from '../../core/structure';
import { module1 } from '../../core/modules/module1-commandes';
import type { DocumentAssemble } from '../document';
import { modeleDocument } from '../modele-document';
import { definitionPdf, espacementVertical, paddingTableau, taillePoliceTableau } from './definition-pdf';
import { documentPdfBase64, documentViergeAssemble } from './export-pdf';

const ARTEFACTS = resolve(__dirname, '..', '..', '..', '..', 'artefacts', 'documents');
const PNG_1PX =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const dossier = mkdtempSync(join(tmpdir(), 'korvel-pdf-'));
// Loading the engine and rendering real files is slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });

const identite = (modif: Partial<Structure> = {}): Structure => ({
  ...STRUCTURE_DEFAUT,
  niveaux: [],
  nomOrganisme: 'Atelier Grâce Couture',
  ...modif,
});

/** Writes the PDF, keeps an image of its first page, returns its path. */
async function rendre(doc: DocumentAssemble, nom: string): Promise<string> {
  const chemin = join(dossier, `${nom}.pdf`);
  writeFileSync(chemin, Buffer.from(await documentPdfBase64(doc), 'base64'));
  mkdirSync(ARTEFACTS, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', chemin, join(ARTEFACTS, nom)]);
  return chemin;
}
const texte = (pdf: string, page?: number) =>
  execFileSync('pdftotext', ['-layout', ...(page ? ['-f', String(page), '-l', String(page)] : []), pdf, '-']).toString();
const pages = (pdf: string) => Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())?.[1]);

const commandes = (n: number) =>
  Array.from({ length: n }, (_, i) => ({
    id: `id-${i}`,
    numero_commande: `CMD-${String(i + 1).padStart(3, '0')}`,
    date_commande: '01/12/2026',
    date_livraison: '08/12/2026',
    nom_cliente: `Cliente ${i + 1}`,
    type_tenue: 'Robe pagne / Wax',
    montant_total: 25000,
  }));

describe('PDF of a list report', () => {
  it('spreads a long list over two pages with the header row, title, identity and page numbers', async () => {
    const doc = modeleDocument({
      module: module1, fiches: commandes(45), titre: 'État — Commandes & Tenues', orientation: 'portrait',
      genre: 'liste', structure: identite(), maintenant: new Date(2026, 11, 1),
    });
    const pdf = await rendre(doc, 'liste-portrait');
    expect(pages(pdf)).toBe(2);
    const p1 = texte(pdf, 1);
    const p2 = texte(pdf, 2);
    expect(p1).toContain('ÉTAT — COMMANDES & TENUES');
    expect(p1).toContain('Atelier Grâce Couture');
    expect(p1).toContain('Date : 01/12/2026');
    expect(p1).toContain('A4 Portrait · Page 1 sur 2');
    expect(p2).toContain('A4 Portrait · Page 2 sur 2');
    // The header row is repeated at the top of the second page.
    for (const p of [p1, p2]) expect(p).toContain('N° commande');
    expect(p2).toContain('TOTAL (45)');
    expect(p2).toContain('1 125 000 FCFA');
    expect(p2).toContain('Signature et cachet');
    // Every row is whole on one page: each number appears exactly once.
    const tout = p1 + p2;
    for (let i = 1; i <= 45; i++) expect(tout.split(`CMD-${String(i).padStart(3, '0')}`).length - 1).toBe(1);

    const polices = execFileSync('pdffonts', [pdf]).toString();
    for (const face of ['Roboto-Regular', 'Roboto-Medium', 'Roboto-Italic', 'Roboto-MediumItalic']) {
      expect(polices).toMatch(new RegExp(`\\+${face}\\s+CID TrueType\\s+Identity-H\\s+yes`));
    }
  });

  it.each(['portrait', 'landscape'] as const)('keeps amounts, dates and hyphenated words whole in a %s list', async (orientation) => {
    const fiches = Array.from({ length: 12 }, (_, i) => ({
      id: `l-${i}`, numero_commande: `CMD-2026-${String(i + 1).padStart(5, '0')}`, date_commande: '29/11/2026',
      date_livraison: '15/12/2026', nom_cliente: `Marie-Noëlle Mbemba-Nkounkou ${i + 1}`, type_tenue: 'Robe de cérémonie/soirée brodée',
      tissu_fourni: 'Oui', quantite: 3, prix_unitaire: 1234567, montant_total: 3703701,
    }));
    const doc = modeleDocument({
      module: module1, fiches, titre: 'État — Commandes', orientation, genre: 'liste', structure: identite(), maintenant: new Date(2026, 10, 29),
    });
    const t = texte(await rendre(doc, `liste-longue-${orientation}`)).replace(/\u00a0/g, ' ');
    const compte = (re: RegExp) => t.match(re)?.length ?? 0;
    expect(compte(/3 703 701 FCFA/g)).toBe(12);
    expect(compte(/44 444 412 FCFA/g)).toBe(1);
    // Every row, plus the header date and the signature line.
    expect(compte(/29\/11\/2026/g)).toBe(14);
    expect(compte(/CMD-2026-000\d\d/g)).toBe(12);
    expect(compte(/Marie-Noëlle/g)).toBe(12);
    expect(compte(/Mbemba-Nkounkou/g)).toBe(12);
    expect(compte(/cérémonie\/soirée/g)).toBe(12);
  });

  it('prints imported signature and stamp only when switched on; a damaged image is left out', async () => {
    const avec = identite({
      signatureDataUrl: PNG_1PX, cachetDataUrl: PNG_1PX, apposerSignature: true, apposerCachet: true,
      logoDataUrl: 'data:image/png;base64,AAAAAAAAAAAA', afficherLogo: true,
      signataireTitre: 'Mme', signataireNom: 'Awa Diallo',
    });
    const fiche = (structure: Structure) =>
      modeleDocument({
        module: module1, fiches: [{ ...commandes(1)[0], observations: 'Doublure satin' }], titre: module1.objetCentral,
        orientation: 'portrait', genre: 'fiche', structure, maintenant: new Date(2026, 11, 1),
      });
    const pdf = await rendre(fiche(avec), 'fiche-signature-importee');
    const t = texte(pdf);
    expect(t).toContain('COMMANDE COUTURE');
    expect(t).toContain('Réf. : CMD-001');
    expect(t).toMatch(/Cliente \/ Enfant\s+Cliente 1/);
    expect(t).toContain('Signature importée');
    expect(t).toContain('Mme Awa Diallo');
    expect(execFileSync('pdfimages', ['-list', pdf]).toString().match(/^\s*\d+\s+\d+\s+image\b/gm)).toHaveLength(2);

    const manuscrit = await rendre(fiche({ ...avec, apposerSignature: false, apposerCachet: false }), 'fiche-manuscrit');
    expect(texte(manuscrit)).toContain('Signature et cachet');
    expect(texte(manuscrit)).not.toContain('Signature importée');
  });
});

describe('blank entry form', () => {
  it.each([
    ['landscape', 11, 10],
    ['portrait', 8, 12],
  ] as const)('orders in %s: %i columns, %i numbered rows', async (orientation, colonnes, lignes) => {
    const doc = documentViergeAssemble(module1, identite(), orientation, new Date(2026, 11, 1));
    expect(doc.entetes).toHaveLength(colonnes);
    expect(doc.entetes[0]).toBe('Repère');
    expect(doc.entetes.slice(-2)).toEqual(['Reporté', 'Réf. app']);
    expect(doc.entetes).not.toContain('Total commande');
    expect(doc.lignes).toHaveLength(lignes);
    expect(doc.lignes[lignes - 1]).toEqual([String(lignes), ...Array(colonnes - 3).fill(''), '[ ]', '']);
    if (orientation === 'landscape') {
      const pdf = await rendre(doc, 'fiche-vierge-module1-landscape');
      const t = texte(pdf);
      expect(pages(pdf)).toBe(1);
      expect(t).toContain('FICHE DE SAISIE VIERGE — COMMANDES TENUES SUR MESURE');
      expect(t).toContain('Nb tenues');
      expect(t).toContain('A4 Paysage · Page 1 sur 1');
      expect(t).not.toContain('Signature et cachet');
    }
  });
});

describe('page description', () => {
  it.each([
    ['landscape', 9, 8],
    ['landscape', 7, 8.5],
    ['portrait', 6, 8.2],
    ['portrait', 5, 9],
  ])('%s with %i columns: %f pt', (o, n, attendu) => expect(taillePoliceTableau(o, n)).toBe(attendu));

  it('pads cells by density and orientation, and spaces text for vertical alignment', () => {
    expect(paddingTableau('portrait', 'compact')).toEqual({ h: 3.5, v: 3 });
    expect(paddingTableau('portrait', 'normal')).toEqual({ h: 4.5, v: 4.8 });
    expect(paddingTableau('landscape', 'confort')).toEqual({ h: 7.5, v: 7.2 });
    expect(espacementVertical('top', 'compact')).toEqual([0, 3]);
    expect(espacementVertical('bottom', 'normal')).toEqual([5, 0]);
    expect(espacementVertical('middle', 'confort')).toEqual([4, 4]);
    expect(espacementVertical(undefined, 'normal')).toEqual([0, 0]);
  });

  it('sizes the band to the usable width and leaves the logo place empty without a logo', () => {
    const doc: DocumentAssemble = {
      titre: 't', dateDocument: '01/12/2026', structure: identite({ afficherLogo: true }),
      entetes: [], lignes: [], signable: false, orientation: 'landscape',
    };
    const def = definitionPdf(doc);
    const contenu = def.content as unknown as Array<Record<string, any>>;
    expect(contenu[0].canvas.map((r: { w: number }) => r.w)).toEqual([582, 204]);
    expect(contenu[1].columns[1]).toEqual({ width: 108, text: '' });
    expect(def.pageMargins).toEqual([28, 28, 28, 42]);
    expect((definitionPdf({ ...doc, orientation: 'portrait' }).content as any[])[0]).toMatchObject({ canvas: [{ w: 399 }, { w: 140 }] });
  });
});
