// The laid-out document: every text the A4 preview, the printed page and the
// PDF show, computed once from the assembled document. The three renderers
// only draw it, so they cannot disagree on a cell, a header or a signature.
import {
  alignementTotal,
  densiteDe,
  imagesDocument,
  lignesMentions,
  styleCorps,
  styleEntete,
  texteOu,
  type DocumentAssemble,
  type StyleCelluleDocument,
} from './document';
import { formatA4, libelleOrientation, orientationOuPortrait, type Orientation } from './preferences-documents';
import type { Densite } from './preferences-tableau';

export const ESPACE_INSECABLE = '\u00a0';

export interface CelluleMiseEnPage extends StyleCelluleDocument {
  texte: string;
  /** An amount, a date, a number or a single word: drawn on one line. */
  insecable: boolean;
}

export interface SignatureMiseEnPage {
  fait: string;
  fonction: string;
  signature?: string;
  cachet?: string;
  /** "Signature importée" under the images, else "Signature et cachet" above blank space. */
  mention: string;
  /** Title and name; empty when no name is set, so a lone "Mme" never prints. */
  signataire: string;
}

export interface MiseEnPage {
  /** As given: the printed page's own title and the PDF's metadata. */
  titre: string;
  /** As printed above the table. */
  titreAffiche: string;
  orientation: Orientation;
  /** "A4 Portrait" or "A4 Paysage". */
  format: string;
  densite: Densite;
  organisme: string;
  niveaux: string[];
  logo?: string;
  /** Top-right block, one line each: mentions, "Réf. : …", "Date : …". */
  mentions: string[];
  entetes: CelluleMiseEnPage[];
  lignes: CelluleMiseEnPage[][];
  totaux?: CelluleMiseEnPage[];
  /** Column widths in percent, when the document fixes them. */
  largeurs?: number[];
  /** Columns whose every body and totals cell is unbreakable: sized from their content. */
  colonnesInsecables: boolean[];
  signature?: SignatureMiseEnPage;
  /** Preview-only aids that describe the sheet itself. */
  apercu: { ligneFormat: string; sousTitre: string };
}

export const majuscules = (t: string): string => t.toLocaleUpperCase('fr-FR');

const DATE = /^\d{1,2}\/\d{1,2}\/\d{2,4}$/;
// Grouped digits with an optional currency word or percent sign: "25 000 FCFA", "-1 500", "12,5 %".
const NOMBRE = /^[-+−]?\d[\d \u00a0\u202f.,]*(?: ?(?:[A-Z]{2,5}|%))?$/;

/** Amounts, dates and numbers never break; their inner spaces become non-breaking. */
export function estInsecable(texte: string): boolean {
  const t = texte.trim();
  if (t === '') return false;
  return DATE.test(t) || NOMBRE.test(t) || !/\s/.test(t);
}

function cellule(texteBrut: string, style: StyleCelluleDocument): CelluleMiseEnPage {
  const texte = texteBrut ?? '';
  const insecable = estInsecable(texte);
  return { ...style, texte: insecable ? texte.replace(/ /g, ESPACE_INSECABLE) : texte, insecable };
}

/**
 * The words of a breakable cell, each with the spaces that follow it: the only
 * places a line may end. Hyphens and slashes inside a word stay joined.
 */
export function motsCellule(texte: string): string[] {
  return texte.match(/\S+\s*|\s+/g) ?? [];
}

/** "Page 2 / 3" on screen and paper, "Page 2 sur 3" in the PDF. */
export function textePagination(page: number, pages: number, support: 'ecran' | 'pdf' = 'ecran'): string {
  return support === 'pdf' ? `Page ${page} sur ${pages}` : `Page ${page} / ${pages}`;
}

function signature(doc: DocumentAssemble): SignatureMiseEnPage {
  const s = doc.structure;
  const images = imagesDocument(s);
  const nom = typeof s.signataireNom === 'string' ? s.signataireNom.trim() : '';
  const titre = typeof s.signataireTitre === 'string' ? s.signataireTitre.trim() : '';
  return {
    fait: `Fait à ${texteOu(s.villeSignature, '________')}, le ${doc.dateDocument}`,
    fonction: texteOu(s.signataireFonction, 'Le Responsable'),
    signature: images.signature,
    cachet: images.cachet,
    mention: images.signature || images.cachet ? 'Signature importée' : 'Signature et cachet',
    signataire: nom ? [titre, nom].filter(Boolean).join(' ') : '',
  };
}

export function miseEnPage(doc: DocumentAssemble): MiseEnPage {
  const orientation = orientationOuPortrait(doc.orientation);
  const s = doc.structure;
  const n = doc.entetes.length;
  const densite = densiteDe(doc);
  const mentions = [...lignesMentions(s)];
  if (doc.reference) mentions.push(`Réf. : ${doc.reference}`);
  mentions.push(`Date : ${doc.dateDocument}`);

  const entetes = doc.entetes.map((t, c) => cellule(t, styleEntete(doc, c)));
  const lignes = doc.lignes.map((ligne, r) => Array.from({ length: n }, (_, c) => cellule(ligne[c] ?? '', styleCorps(doc, r, c))));
  const totaux = doc.ligneTotaux
    ? Array.from({ length: n }, (_, c) =>
        cellule(doc.ligneTotaux?.[c] ?? '', { h: alignementTotal(doc, c), v: 'middle', pad: densite }),
      )
    : undefined;
  const colonnesInsecables = Array.from({ length: n }, (_, c) => {
    const cellules = [...lignes.map((l) => l[c]), ...(totaux ? [totaux[c]] : [])].filter((x) => x.texte.trim() !== '');
    return cellules.length > 0 && cellules.every((x) => x.insecable);
  });

  return {
    titre: doc.titre,
    titreAffiche: majuscules(doc.titre),
    orientation,
    format: formatA4(orientation),
    densite,
    organisme: texteOu(s.nomOrganisme, ''),
    niveaux: (Array.isArray(s.niveaux) ? s.niveaux : []).filter((l): l is string => typeof l === 'string'),
    logo: imagesDocument(s).logo,
    mentions,
    entetes,
    lignes,
    totaux,
    largeurs: doc.largeursColonnes && doc.largeursColonnes.length === n ? doc.largeursColonnes : undefined,
    colonnesInsecables,
    signature: doc.signable ? signature(doc) : undefined,
    apercu: {
      ligneFormat: `Format : ${formatA4(orientation)}`,
      sousTitre:
        `Format ${libelleOrientation(orientation)} (${orientation === 'landscape' ? '297 × 210 mm' : '210 × 297 mm'})` +
        (n > 0 ? ` · ${n} colonnes` : ''),
    },
  };
}
