// Per-device orientation of each kind of A4 document and the page profile that
// goes with an orientation. The table preferences live in preferences-tableau.ts.
import { ecrireJson, effacerCle, lireJson } from '../platform/stockage-local';

export type Orientation = 'portrait' | 'landscape';
export type TypeDocument = 'fiche' | 'liste' | 'vierge' | 'contrat';

export interface Orientations {
  fiche: Orientation;
  liste: Orientation;
  vierge: Orientation;
  contrat: Orientation;
  derniere: Orientation;
}

export interface ProfilPage {
  largeurUtilePt: number;
  margePt: number;
  margeCssMm: number;
  maxColonnes: number;
  maxChampsVierge: number;
  taillePolicePt: number;
}

export const CLE_ORIENTATIONS = 'korvel-doc-orientation-v1';

export const ORIENTATIONS_DEFAUT: Readonly<Orientations> = Object.freeze({
  fiche: 'portrait',
  liste: 'landscape',
  vierge: 'landscape',
  contrat: 'portrait',
  derniere: 'portrait',
});

const PROFILS: Record<Orientation, Readonly<ProfilPage>> = {
  portrait: Object.freeze({ largeurUtilePt: 539, margePt: 28, margeCssMm: 12, maxColonnes: 6, maxChampsVierge: 5, taillePolicePt: 9 }),
  landscape: Object.freeze({ largeurUtilePt: 786, margePt: 28, margeCssMm: 10, maxColonnes: 9, maxChampsVierge: 8, taillePolicePt: 8.5 }),
};

export const estOrientation = (v: unknown): v is Orientation => v === 'portrait' || v === 'landscape';

/** Anything but "landscape" reads as portrait, the safe default for a sheet. */
export const orientationOuPortrait = (v: unknown): Orientation => (v === 'landscape' ? 'landscape' : 'portrait');

export function orientationRecommandee(type: TypeDocument | string): Orientation {
  return type === 'liste' || type === 'vierge' ? 'landscape' : 'portrait';
}

export function libelleOrientation(o: Orientation | string): string {
  return o === 'landscape' ? 'Paysage (A4 horizontal)' : 'Portrait (A4 vertical)';
}

/** "Portrait" or "Paysage", as on the selector buttons and in status texts. */
export function nomOrientation(o: Orientation | string): string {
  return o === 'landscape' ? 'Paysage' : 'Portrait';
}

/** "A4 Portrait" or "A4 Paysage", as in document headers and footers. */
export const formatA4 = (o: Orientation | string): string => `A4 ${nomOrientation(o)}`;

export function profilPage(o: Orientation | string): Readonly<ProfilPage> {
  return PROFILS[orientationOuPortrait(o)];
}

export function lireOrientations(): Orientations {
  const resultat: Orientations = { ...ORIENTATIONS_DEFAUT };
  const stocke = lireJson(CLE_ORIENTATIONS);
  if (typeof stocke !== 'object' || stocke === null || Array.isArray(stocke)) return resultat;
  const objet = stocke as Record<string, unknown>;
  for (const cle of Object.keys(resultat) as (keyof Orientations)[]) {
    if (estOrientation(objet[cle])) resultat[cle] = objet[cle];
  }
  return resultat;
}

export function orientationDe(type: keyof Orientations): Orientation {
  return lireOrientations()[type];
}

export function enregistrerOrientation(type: TypeDocument, orientation: Orientation): Orientations {
  const valeurs: Orientations = { ...lireOrientations(), [type]: orientation, derniere: orientation };
  // Storage full or refused: the screens keep the value in memory.
  ecrireJson(CLE_ORIENTATIONS, valeurs);
  return valeurs;
}

export function retablirOrientations(): Orientations {
  effacerCle(CLE_ORIENTATIONS);
  return { ...ORIENTATIONS_DEFAUT };
}
