// Page description of an assembled document for the PDF engine: band, header,
// double rule, title, table with repeated header row, signature, footer.
// Pure data: the engine is loaded only when a file is actually rendered.
import type { Content, TableCell, TDocumentDefinitions } from 'pdfmake/interfaces';
import type { DocumentAssemble, StyleCelluleDocument } from '../document';
import { majuscules, miseEnPage, motsCellule, textePagination, type CelluleMiseEnPage, type MiseEnPage } from '../mise-en-page';
import { profilPage } from '../preferences-documents';
import { PADDING_PDF_DENSITE, type Densite } from '../preferences-tableau';

export const COULEURS = {
  bleu: '#1D3F91',
  or: '#E8A808',
  texte: '#111318',
  meta: '#334155',
  signature: '#475569',
  attenue: '#5A6070',
  attenueClair: '#64748B',
  cadre: '#64748B',
  filet: '#94A3B8',
  zebre: '#F8FAFC',
  totaux: '#E4E7EC',
} as const;

export { majuscules };

/** Table text size from the orientation and the number of columns. */
export function taillePoliceTableau(orientation: string, colonnes: number): number {
  if (orientation === 'landscape') return colonnes >= 8 ? 8 : 8.5;
  return colonnes >= 6 ? 8.2 : 9;
}

/** Cell padding in points: horizontal eased by half a point in portrait, never under 3.5. */
export function paddingTableau(orientation: string, densite: Densite): { h: number; v: number } {
  const p = PADDING_PDF_DENSITE[densite] ?? PADDING_PDF_DENSITE.normal;
  return { h: orientation === 'landscape' ? p.h : Math.max(3.5, p.h - 0.5), v: p.v };
}

/** Space above and below the text standing in for vertical alignment. */
export function espacementVertical(v: string | undefined, pad: Densite | undefined): [number, number] {
  const pas = pad === 'confort' ? 4 : pad === 'compact' ? 1.5 : 2.5;
  if (v === 'top') return [0, 2 * pas];
  if (v === 'bottom') return [2 * pas, 0];
  return pad === 'confort' ? [pas, pas] : [0, 0];
}

/**
 * A cell's text as the engine lays it out: lines end only at spaces, so an
 * unbreakable cell is one run and a breakable one a run per word.
 */
function texteCellule(c: CelluleMiseEnPage): unknown {
  if (c.insecable) return [{ text: c.texte, noWrap: true }];
  if (!/[-‐/]/.test(c.texte)) return c.texte;
  return motsCellule(c.texte).map((m) => ({ text: m, noWrap: true }));
}

function cellule(c: CelluleMiseEnPage, extra: Record<string, unknown> = {}): TableCell {
  const style: StyleCelluleDocument = c;
  const [dessus, dessous] = espacementVertical(style.v, style.pad);
  return { text: texteCellule(c), alignment: style.h, margin: [0, dessus, 0, dessous], ...extra } as TableCell;
}

function bande(largeur: number): Content {
  const bleu = Math.round(0.74 * largeur);
  return {
    canvas: [
      { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: COULEURS.bleu },
      { type: 'rect', x: bleu, y: 0, w: largeur - bleu, h: 5, color: COULEURS.or },
    ],
    margin: [0, 0, 0, 10],
  };
}

function entete(m: MiseEnPage): Content {
  return {
    columns: [
      { width: '*', stack: [m.organisme, ...m.niveaux].map((t) => ({ text: t })), fontSize: 9.5, bold: true, color: COULEURS.bleu },
      m.logo ? { width: 108, image: m.logo, fit: [96, 54], alignment: 'center' } : { width: 108, text: '' },
      { width: '*', stack: m.mentions.map((t) => ({ text: t })), alignment: 'right', fontSize: 8.5, color: COULEURS.meta },
    ],
    columnGap: 10,
    margin: [0, 0, 0, 10],
  } as Content;
}

function doubleFilet(largeur: number): Content {
  return {
    canvas: [
      { type: 'line', x1: 0, y1: 0, x2: largeur, y2: 0, lineWidth: 1.5, lineColor: COULEURS.bleu },
      { type: 'line', x1: 0, y1: 3, x2: largeur, y2: 3, lineWidth: 0.8, lineColor: COULEURS.or },
    ],
    margin: [0, 0, 0, 14],
  };
}

/**
 * Column widths: the document's own percentages, else columns of amounts,
 * dates and numbers sized from their content and the text columns sharing
 * the rest, so nothing unbreakable is squeezed.
 */
export function largeursPdf(m: MiseEnPage): string[] {
  const n = m.entetes.length;
  if (m.largeurs) return m.largeurs.map((p) => `${p}%`);
  if (!m.colonnesInsecables.some((x) => !x)) return Array.from({ length: n }, () => '*');
  return m.colonnesInsecables.map((x) => (x ? 'auto' : '*'));
}

function tableau(m: MiseEnPage): Content | null {
  const n = m.entetes.length;
  if (n === 0) return null;
  const padding = paddingTableau(m.orientation, m.densite);
  const body: TableCell[][] = [m.entetes.map((c) => cellule(c, { bold: true, color: '#FFFFFF', fillColor: COULEURS.bleu }))];
  m.lignes.forEach((ligne, r) => {
    const fond = r % 2 === 1 ? { fillColor: COULEURS.zebre } : {};
    body.push(ligne.map((c) => cellule(c, fond)));
  });
  if (m.totaux) body.push(m.totaux.map((c) => cellule(c, { bold: true, fillColor: COULEURS.totaux })));
  const lignesTotal = body.length;
  const exterieurH = (i: number) => i === 0 || i === lignesTotal;
  return {
    table: { headerRows: 1, dontBreakRows: true, widths: largeursPdf(m), body },
    fontSize: taillePoliceTableau(m.orientation, n),
    layout: {
      hLineWidth: (i: number) => (exterieurH(i) || i === 1 ? 0.9 : 0.65),
      vLineWidth: (i: number) => (i === 0 || i === n ? 0.9 : 0.65),
      hLineColor: (i: number) => (exterieurH(i) ? COULEURS.cadre : COULEURS.filet),
      vLineColor: (i: number) => (i === 0 || i === n ? COULEURS.cadre : COULEURS.filet),
      paddingLeft: () => padding.h,
      paddingRight: () => padding.h,
      paddingTop: () => padding.v,
      paddingBottom: () => padding.v,
    },
  } as Content;
}

function blocSignature(m: MiseEnPage): Content | null {
  const s = m.signature;
  if (!s) return null;
  const pile: Content[] = [
    { text: s.fait, fontSize: 8.5, color: COULEURS.signature },
    { text: s.fonction, fontSize: 10, bold: true },
  ];
  if (s.signature || s.cachet) {
    const visuels: Content[] = [];
    if (s.signature) visuels.push({ width: 'auto', stack: [{ image: s.signature, fit: [105, 64] }] } as Content);
    if (s.cachet) visuels.push({ width: 'auto', stack: [{ image: s.cachet, fit: [72, 72] }] } as Content);
    pile.push({ columns: [{ width: '*', text: '' }, ...visuels, { width: '*', text: '' }], columnGap: 8, margin: [0, 4, 0, 2] } as Content);
    pile.push({ text: s.mention, fontSize: 7, italics: true, color: COULEURS.attenueClair });
  } else {
    pile.push({ text: s.mention, fontSize: 8, color: COULEURS.attenue, margin: [0, 18, 0, 32] });
  }
  if (s.signataire) pile.push({ text: s.signataire, fontSize: 10, bold: true, color: COULEURS.bleu });
  return {
    unbreakable: true,
    margin: [0, 22, 0, 0],
    columns: [{ width: '*', text: '' }, { width: 240, stack: pile, alignment: 'center' }],
  } as Content;
}

export function definitionPdf(doc: DocumentAssemble): TDocumentDefinitions {
  const m = miseEnPage(doc);
  const profil = profilPage(m.orientation);
  const contenu: Content[] = [
    bande(profil.largeurUtilePt),
    entete(m),
    doubleFilet(profil.largeurUtilePt),
    { text: m.titreAffiche, alignment: 'center', fontSize: 13.5, bold: true, color: COULEURS.texte, margin: [0, 0, 0, 12] },
  ];
  const table = tableau(m);
  if (table) contenu.push(table);
  const signature = blocSignature(m);
  if (signature) contenu.push(signature);
  return {
    pageSize: 'A4',
    pageOrientation: m.orientation,
    pageMargins: [profil.margePt, profil.margePt, profil.margePt, 42],
    info: { title: m.titre, creator: 'KORVEL Vestora', producer: 'KORVEL Vestora' },
    defaultStyle: { font: 'Roboto', fontSize: profil.taillePolicePt, color: COULEURS.texte },
    content: contenu,
    footer: (page: number, pages: number) =>
      ({
        columns: [
          // The empty half carries blank runs in the two italic faces so that
          // every file embeds the whole Roboto family, whatever it prints.
          { width: '*', text: [{ text: ' ', italics: true }, { text: ' ', italics: true, bold: true }] },
          { width: '*', text: `${m.format} · ${textePagination(page, pages, 'pdf')}`, alignment: 'right', fontSize: 7.5, color: COULEURS.attenue },
        ],
        margin: [profil.margePt, 8, profil.margePt, 16],
      }) as Content,
  };
}
