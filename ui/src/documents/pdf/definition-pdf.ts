// Page description of an assembled document for the PDF engine: band, header,
// double rule, title, table with repeated header row, signature, footer.
// Pure data: the engine is loaded only when a file is actually rendered.
import type { Content, TableCell, TDocumentDefinitions } from 'pdfmake/interfaces';
import {
  alignementTotal,
  densiteDe,
  imagesDocument,
  lignesMentions,
  signataire,
  styleCorps,
  styleEntete,
  texteOu,
  type DocumentAssemble,
  type ImagesDocument,
  type StyleCelluleDocument,
} from '../document';
import { formatA4, orientationOuPortrait, profilPage } from '../preferences-documents';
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

export const majuscules = (t: string): string => t.toLocaleUpperCase('fr-FR');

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

function cellule(texte: string, style: StyleCelluleDocument, extra: Record<string, unknown> = {}): TableCell {
  const [dessus, dessous] = espacementVertical(style.v, style.pad);
  return { text: texte ?? '', alignment: style.h, margin: [0, dessus, 0, dessous], ...extra } as TableCell;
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

function entete(doc: DocumentAssemble, images: ImagesDocument): Content {
  const s = doc.structure;
  const gauche = [texteOu(s.nomOrganisme, ''), ...(Array.isArray(s.niveaux) ? s.niveaux : [])];
  const droite = [...lignesMentions(s)];
  if (doc.reference) droite.push(`Réf. : ${doc.reference}`);
  droite.push(`Date : ${doc.dateDocument}`);
  return {
    columns: [
      { width: '*', stack: gauche.map((t) => ({ text: t })), fontSize: 9.5, bold: true, color: COULEURS.bleu },
      images.logo
        ? { width: 108, image: images.logo, fit: [96, 54], alignment: 'center' }
        : { width: 108, text: '' },
      { width: '*', stack: droite.map((t) => ({ text: t })), alignment: 'right', fontSize: 8.5, color: COULEURS.meta },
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

function tableau(doc: DocumentAssemble, orientation: string): Content | null {
  const n = doc.entetes.length;
  if (n === 0) return null;
  const densite = densiteDe(doc);
  const padding = paddingTableau(orientation, densite);
  const largeurs =
    doc.largeursColonnes && doc.largeursColonnes.length === n
      ? doc.largeursColonnes.map((p) => `${p}%`)
      : Array.from({ length: n }, () => '*');

  const body: TableCell[][] = [
    doc.entetes.map((t, c) =>
      cellule(t, styleEntete(doc, c), { bold: true, color: '#FFFFFF', fillColor: COULEURS.bleu }),
    ),
  ];
  doc.lignes.forEach((ligne, r) => {
    const fond = r % 2 === 1 ? { fillColor: COULEURS.zebre } : {};
    body.push(Array.from({ length: n }, (_, c) => cellule(ligne[c] ?? '', styleCorps(doc, r, c), fond)));
  });
  if (doc.ligneTotaux) {
    const totaux = doc.ligneTotaux;
    body.push(
      Array.from({ length: n }, (_, c) =>
        cellule(totaux[c] ?? '', { h: alignementTotal(doc, c), v: 'middle', pad: densite }, { bold: true, fillColor: COULEURS.totaux }),
      ),
    );
  }
  const lignesTotal = body.length;
  const exterieurH = (i: number) => i === 0 || i === lignesTotal;
  return {
    table: { headerRows: 1, dontBreakRows: true, widths: largeurs, body },
    fontSize: taillePoliceTableau(orientation, n),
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

function blocSignature(doc: DocumentAssemble, images: ImagesDocument): Content {
  const s = doc.structure;
  const pile: Content[] = [
    { text: `Fait à ${texteOu(s.villeSignature, '________')}, le ${doc.dateDocument}`, fontSize: 8.5, color: COULEURS.signature },
    { text: texteOu(s.signataireFonction, 'Le Responsable'), fontSize: 10, bold: true },
  ];
  if (images.signature || images.cachet) {
    const visuels: Content[] = [];
    if (images.signature) visuels.push({ width: 'auto', stack: [{ image: images.signature, fit: [105, 64] }] } as Content);
    if (images.cachet) visuels.push({ width: 'auto', stack: [{ image: images.cachet, fit: [72, 72] }] } as Content);
    pile.push({ columns: [{ width: '*', text: '' }, ...visuels, { width: '*', text: '' }], columnGap: 8, margin: [0, 4, 0, 2] } as Content);
    pile.push({ text: 'Signature importée', fontSize: 7, italics: true, color: COULEURS.attenueClair });
  } else {
    pile.push({ text: 'Signature et cachet', fontSize: 8, color: COULEURS.attenue, margin: [0, 18, 0, 32] });
  }
  const nom = signataire(s);
  if (nom) pile.push({ text: nom, fontSize: 10, bold: true, color: COULEURS.bleu });
  return {
    unbreakable: true,
    margin: [0, 22, 0, 0],
    columns: [{ width: '*', text: '' }, { width: 240, stack: pile, alignment: 'center' }],
  } as Content;
}

export function definitionPdf(doc: DocumentAssemble): TDocumentDefinitions {
  const orientation = orientationOuPortrait(doc.orientation);
  const profil = profilPage(orientation);
  const images = imagesDocument(doc.structure);
  const contenu: Content[] = [
    bande(profil.largeurUtilePt),
    entete(doc, images),
    doubleFilet(profil.largeurUtilePt),
    { text: majuscules(doc.titre), alignment: 'center', fontSize: 13.5, bold: true, color: COULEURS.texte, margin: [0, 0, 0, 12] },
  ];
  const table = tableau(doc, orientation);
  if (table) contenu.push(table);
  if (doc.signable) contenu.push(blocSignature(doc, images));
  const format = formatA4(orientation);
  return {
    pageSize: 'A4',
    pageOrientation: orientation,
    pageMargins: [profil.margePt, profil.margePt, profil.margePt, 42],
    info: { title: doc.titre, creator: 'KORVEL Vestora', producer: 'KORVEL Vestora' },
    defaultStyle: { font: 'Roboto', fontSize: profil.taillePolicePt, color: COULEURS.texte },
    content: contenu,
    footer: (page: number, pages: number) =>
      ({
        columns: [
          // The empty half carries blank runs in the two italic faces so that
          // every file embeds the whole Roboto family, whatever it prints.
          { width: '*', text: [{ text: ' ', italics: true }, { text: ' ', italics: true, bold: true }] },
          { width: '*', text: `${format} · Page ${page} sur ${pages}`, alignment: 'right', fontSize: 7.5, color: COULEURS.attenue },
        ],
        margin: [profil.margePt, 8, profil.margePt, 16],
      }) as Content,
  };
}
