// The preview, the printed page and the PDF draw one laid-out document: for
// the same record or list they must show the very same texts.
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { STRUCTURE_DEFAUT, type Structure } from '../core/structure';
import { module1 } from '../core/modules/module1-commandes';
import { FeuilleA4 } from './apercu/feuille-a4';
import { nombrePages } from './apercu/pagination';
import type { DocumentAssemble, GenreDocument } from './document';
import { pageImpression } from './impression';
import { ESPACE_INSECABLE, estInsecable, miseEnPage } from './mise-en-page';
import { modeleDocument } from './modele-document';
import { definitionPdf } from './pdf/definition-pdf';
import type { Orientation } from './preferences-documents';

interface Textes {
  titre: string;
  entete: string[];
  tableau: string[][];
  signature: string[];
  format: string;
}

const normal = (t: string) => t.replace(/[\u00a0\u202f]/g, ' ');

function depuisHtml(racine: ParentNode, cellules: string, signature: string, format: string, titre: string, entete: string): Textes {
  const lignes = [...racine.querySelectorAll('tr')].map((tr) => [...tr.querySelectorAll(cellules)].map((c) => normal(c.textContent ?? '')));
  return {
    titre: racine.querySelector(titre)?.textContent ?? '',
    entete: [...racine.querySelectorAll(entete)].map((e) => normal(e.textContent ?? '')),
    tableau: lignes,
    signature: [...racine.querySelectorAll(signature)].map((e) => e.textContent ?? ''),
    format: (racine.querySelector(format)?.textContent ?? '').split(' · ')[0],
  };
}

function apercu(doc: DocumentAssemble, genre: GenreDocument): Textes {
  const pages = Array.from({ length: nombrePages(doc) }, (_, p) => {
    const { container } = render(<FeuilleA4 document={doc} genre={genre} page={p} />);
    const t = depuisHtml(container, 'th, td', '.feuille-signature > div', '.feuille-pied b', '.feuille-titre', '.feuille-organisme > div, .feuille-meta > div');
    cleanup();
    return t;
  });
  // The header row repeats on every sheet; the rows follow each other.
  const [premiere, ...suite] = pages;
  return {
    ...premiere,
    // The preview alone names the sheet's format in its header block.
    entete: premiere.entete.filter((l) => !l.startsWith('Format : ')),
    tableau: [...premiere.tableau, ...suite.flatMap((p) => p.tableau.slice(1))],
    signature: pages[pages.length - 1].signature.filter((l) => l !== ''),
  };
}

function impression(doc: DocumentAssemble): Textes {
  const page = new DOMParser().parseFromString(pageImpression(doc), 'text/html');
  const t = depuisHtml(page, 'th, td', '.signature > div', '.pied b', 'h1', '.organisme > div, .meta');
  return { ...t, entete: t.entete.flatMap((l) => l.split('\n')), signature: t.signature.filter((l) => l !== '') };
}

type Noeud = { text?: unknown; stack?: Noeud[]; columns?: Noeud[]; table?: { body: Noeud[][] } };
const texteNoeud = (n: unknown): string =>
  typeof n === 'string' ? n : Array.isArray(n) ? n.map(texteNoeud).join('') : n && typeof n === 'object' && 'text' in n ? texteNoeud((n as Noeud).text) : '';

function pdf(doc: DocumentAssemble): Textes {
  const def = definitionPdf(doc);
  const contenu = def.content as Noeud[];
  const [, entete, , titre] = contenu;
  const table = contenu.find((c) => c.table)?.table;
  const signature = contenu.find((c) => c.columns?.[1]?.stack)?.columns?.[1]?.stack ?? [];
  const pied = (def.footer as (p: number, n: number) => Noeud)(1, 1);
  return {
    titre: texteNoeud(titre),
    entete: [...(entete.columns![0].stack ?? []), ...(entete.columns![2].stack ?? [])].map((n) => normal(texteNoeud(n))),
    tableau: (table?.body ?? []).map((l) => l.map((c) => normal(texteNoeud(c)))),
    signature: signature.map(texteNoeud).filter((l) => l !== ''),
    format: texteNoeud(pied.columns![1]).split(' · ')[0],
  };
}

const commande = (i: number) => ({
  id: `id-${i}`, numero_commande: `CMD-${String(i).padStart(5, '0')}`, date_commande: '29/11/2026', date_livraison: '08/12/2026',
  nom_cliente: `Jean-Paul Mbemba ${i}`, type_tenue: 'Robe pagne/Wax', tissu_fourni: 'Tissu apporté par cliente', quantite: 3,
  prix_unitaire: 1234567, montant_total: 3703701, montant_verse: 500000, statut: 'En couture',
});

const identite = (modif: Partial<Structure>): Structure => ({
  ...STRUCTURE_DEFAUT, nomOrganisme: 'Atelier Grâce & Fils', niveaux: ['Couture sur mesure'], ...modif,
});

afterEach(cleanup);

describe('one laid-out document for preview, print and PDF', () => {
  const cas: [string, GenreDocument, Orientation, number, Partial<Structure>, string[]][] = [
    ['record sheet, portrait, title without a name', 'fiche', 'portrait', 1, { signataireTitre: 'Mme', signataireNom: '' }, []],
    ['record sheet, landscape, title and name', 'fiche', 'landscape', 1, { signataireTitre: 'Mme', signataireNom: 'Awa Mbemba' }, ['Mme Awa Mbemba']],
    ['list over three preview sheets, portrait', 'liste', 'portrait', 40, { signataireTitre: 'Mme', signataireNom: '  ' }, []],
    ['list, landscape, name without a title', 'liste', 'landscape', 12, { signataireNom: 'Awa', villeSignature: '' }, ['Awa']],
  ];

  it.each(cas)('%s', (_, genre, orientation, n, modif, signataire) => {
    const fiches = Array.from({ length: n }, (_, i) => commande(i + 1));
    const doc = modeleDocument({
      module: module1, fiches, titre: genre === 'fiche' ? 'Commande & tenue' : 'État — Commandes', orientation, genre,
      structure: identite(modif), maintenant: new Date(2026, 10, 29),
    });
    const [a, i, p] = [apercu(doc, genre), impression(doc), pdf(doc)];
    expect(i).toEqual(a);
    expect(p).toEqual(a);
    // Spot checks that the shared texts are the right ones, not merely equal.
    expect(a.titre).toBe(genre === 'fiche' ? 'COMMANDE & TENUE' : 'ÉTAT — COMMANDES');
    expect(a.tableau).toHaveLength(genre === 'fiche' ? doc.lignes.length + 1 : n + 2);
    expect(a.signature.slice(2)).toEqual(['Signature et cachet', ...signataire]);
    expect(a.format).toBe(orientation === 'landscape' ? 'A4 Paysage' : 'A4 Portrait');
    if (genre === 'liste') expect(a.tableau[n + 1][0]).toBe(`TOTAL (${n})`);
  });
});

describe('cells that never break', () => {
  it.each([
    ['3 703 703 FCFA', true],
    ['-1 500 CDF', true],
    ['29/11/2026', true],
    ['12', true],
    ['12,5 %', true],
    ['CMD-00012', true],
    ['Robe pagne / Wax', false],
    ['TOTAL (35)', false],
    ['', false],
  ])('%j → %s', (texte, attendu) => {
    expect(estInsecable(texte)).toBe(attendu);
  });

  it('joins the digits and currency of an amount with non-breaking spaces and sizes its column from content', () => {
    const m = miseEnPage({
      titre: 'T', dateDocument: '01/12/2026', structure: STRUCTURE_DEFAUT, signable: false,
      entetes: ['Cliente', 'Date', 'Total'],
      lignes: [['Awa Mbemba', '29/11/2026', '3 703 703 FCFA'], ['Lina', '', '0 FCFA']],
      ligneTotaux: ['TOTAL (2)', '', '3 703 703 FCFA'],
    });
    expect(m.lignes[0][2].texte).toBe(`3${ESPACE_INSECABLE}703${ESPACE_INSECABLE}703${ESPACE_INSECABLE}FCFA`);
    expect(m.lignes[0][0].texte).toBe('Awa Mbemba');
    expect(m.colonnesInsecables).toEqual([false, true, true]);
    // Without column alignments, the totals read left then right.
    expect(m.totaux?.map((c) => c.h)).toEqual(['left', 'right', 'right']);
  });
});
