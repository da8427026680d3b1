// Pages and zoom of the A4 preview: pure rules, tested on their own.
import type { DocumentAssemble } from '../document';
import { orientationOuPortrait, type Orientation } from '../preferences-documents';

export type ModeZoom = 'width' | 'page' | 'manual';

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
const PAS_ZOOM = 0.12;

export function dimensionsFeuille(o: Orientation | string | undefined): { largeur: number; hauteur: number } {
  return orientationOuPortrait(o) === 'landscape' ? { largeur: 1123, hauteur: 794 } : { largeur: 794, hauteur: 1123 };
}

export const lignesParPage = (o: Orientation | string | undefined): number =>
  orientationOuPortrait(o) === 'landscape' ? 10 : 16;

export function nombrePages(doc: DocumentAssemble): number {
  return Math.max(1, Math.ceil(doc.lignes.length / lignesParPage(doc.orientation)));
}

/** The rows of one page and the position of its first row in the whole document. */
export function pageDocument(doc: DocumentAssemble, page: number): { debut: number; lignes: string[][]; derniere: boolean } {
  const parPage = lignesParPage(doc.orientation);
  const total = nombrePages(doc);
  const p = Math.min(Math.max(0, page), total - 1);
  const debut = p * parPage;
  return { debut, lignes: doc.lignes.slice(debut, debut + parPage), derniere: p === total - 1 };
}

const borner = (z: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, z));
const arrondi = (z: number, decimales: number) => Math.round(z * 10 ** decimales) / 10 ** decimales;

/**
 * Zoom fitted to the stage. The current value is kept when the mode is manual
 * or when the fit moves it by no more than 0.004, so that small resizes and
 * scrollbars do not make the sheet shimmer.
 */
export function zoomAjuste(
  mode: ModeZoom,
  actuel: number,
  scene: { largeur: number; hauteur: number },
  feuille: { largeur: number; hauteur: number },
  hauteurContenu: number,
): number {
  if (mode === 'manual') return actuel;
  const dispoL = Math.max(240, scene.largeur - 20);
  const dispoH = Math.max(240, scene.hauteur - 20);
  const contenu = Math.max(hauteurContenu, feuille.hauteur);
  const brut =
    mode === 'width'
      ? Math.min(1, dispoL / feuille.largeur)
      : Math.min(1, dispoL / feuille.largeur, dispoH / contenu);
  const z = borner(arrondi(brut, 4));
  return Math.abs(z - actuel) > 0.004 ? z : actuel;
}

export function zoomPas(actuel: number, sens: 1 | -1): number {
  return borner(arrondi(actuel + sens * PAS_ZOOM, 3));
}

export const pourcentageZoom = (z: number): string => `${Math.round(z * 100)} %`;
