// The assembled document every A4 renderer consumes (PDF, preview, printed
// page), and the cell-style rules they share so that all three agree.
import type { Structure } from '../core/structure';
import type { Densite, Horizontal, StyleCellule, Vertical } from './preferences-tableau';
import type { Orientation } from './preferences-documents';

export interface DocumentAssemble {
  titre: string;
  reference?: string;
  dateDocument: string;
  structure: Structure;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: Horizontal[];
  alignementsEntetes?: StyleCellule[];
  alignementsCellules?: StyleCellule[][];
  densiteTableau?: Densite;
  largeursColonnes?: number[];
  signable: boolean;
  orientation?: Orientation;
}

export type GenreDocument = 'fiche' | 'liste';

export interface StyleCelluleDocument {
  h: Horizontal;
  v: Vertical;
  pad: Densite;
}

export const densiteDe = (doc: DocumentAssemble): Densite => doc.densiteTableau ?? 'normal';

/** Header cell: its own style, else the column's alignment, else left; middle; document density. */
export function styleEntete(doc: DocumentAssemble, colonne: number): StyleCelluleDocument {
  const s = doc.alignementsEntetes?.[colonne];
  return {
    h: s?.h ?? doc.alignements?.[colonne] ?? 'left',
    v: s?.v ?? 'middle',
    pad: s?.pad ?? densiteDe(doc),
  };
}

/** Body cell by its row in the whole document (not in the page). */
export function styleCorps(doc: DocumentAssemble, ligne: number, colonne: number): StyleCelluleDocument {
  const s = doc.alignementsCellules?.[ligne]?.[colonne];
  return {
    h: s?.h ?? doc.alignements?.[colonne] ?? 'left',
    v: s?.v ?? 'middle',
    pad: s?.pad ?? densiteDe(doc),
  };
}

/** Totals cell: the column's alignment, else left for the first cell and right for the others. */
export function alignementTotal(doc: DocumentAssemble, colonne: number): Horizontal {
  return doc.alignements?.[colonne] ?? (colonne === 0 ? 'left' : 'right');
}

/** Only images the PDF engine and the printed page can show safely. */
const IMAGE_ACCEPTEE = /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/]+={0,2}$/;
export const estImageAcceptee = (v: unknown): v is string => typeof v === 'string' && IMAGE_ACCEPTEE.test(v);

export interface ImagesDocument {
  logo?: string;
  signature?: string;
  cachet?: string;
}

/** The images a document prints, from the identity's switches. */
export function imagesDocument(s: Structure): ImagesDocument {
  return {
    logo: s.afficherLogo && estImageAcceptee(s.logoDataUrl) ? s.logoDataUrl : undefined,
    signature: s.apposerSignature && estImageAcceptee(s.signatureDataUrl) ? s.signatureDataUrl : undefined,
    cachet: s.apposerCachet && estImageAcceptee(s.cachetDataUrl) ? s.cachetDataUrl : undefined,
  };
}

export const texteOu = (v: unknown, defaut: string): string =>
  typeof v === 'string' && v.trim() !== '' ? v : defaut;

export const lignesMentions = (s: Structure): string[] =>
  typeof s.mentionsDroite === 'string' && s.mentionsDroite.trim() !== ''
    ? s.mentionsDroite.split(/\r?\n/)
    : [];
