// Per-device table preferences of each module: cell alignment and padding for
// the on-screen table and the list documents. One JSON object in local
// storage, validated on every read and before every write.
import { ecrireJson, lireJson } from '../platform/stockage-local';

export type Horizontal = 'left' | 'center' | 'right';
export type Vertical = 'top' | 'middle' | 'bottom';
export type Densite = 'compact' | 'normal' | 'confort';

export interface StyleCellule {
  h?: Horizontal;
  v?: Vertical;
  pad?: Densite;
}

export interface PreferencesTableau {
  densiteGlobale: Densite;
  colonnes: Record<string, StyleCellule>;
  cellules: Record<string, StyleCellule>;
}

export type StyleResolu = Required<StyleCellule>;

export const CLE_PREFERENCES_TABLEAU = 'korvel-table-align-v1';
export const LIGNE_ENTETE = '__header__';

export const PADDING_DENSITE: Record<Densite, string> = {
  compact: '6px 9px',
  normal: '10px 12px',
  confort: '14px 16px',
};
/** CSS padding of a density; a value this version does not know reads as normal. */
export const paddingDensite = (d: Densite): string => PADDING_DENSITE[d] ?? PADDING_DENSITE.normal;
export const PADDING_PDF_DENSITE: Record<Densite, { h: number; v: number }> = {
  compact: { h: 3.5, v: 3 },
  normal: { h: 5, v: 4.8 },
  confort: { h: 7.5, v: 7.2 },
};

const HORIZONTAUX: readonly string[] = ['left', 'center', 'right'];
const VERTICAUX: readonly string[] = ['top', 'middle', 'bottom'];
const DENSITES: readonly string[] = ['compact', 'normal', 'confort'];

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export function preferencesParDefaut(): PreferencesTableau {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

function validerStyle(v: unknown): StyleCellule {
  const s: StyleCellule = {};
  if (!estObjet(v)) return s;
  if (typeof v.h === 'string' && HORIZONTAUX.includes(v.h)) s.h = v.h as Horizontal;
  if (typeof v.v === 'string' && VERTICAUX.includes(v.v)) s.v = v.v as Vertical;
  if (typeof v.pad === 'string' && DENSITES.includes(v.pad)) s.pad = v.pad as Densite;
  return s;
}

function validerEntrees(v: unknown): Record<string, StyleCellule> {
  const resultat: Record<string, StyleCellule> = {};
  if (!estObjet(v)) return resultat;
  for (const [cle, style] of Object.entries(v)) {
    const s = validerStyle(style);
    if (Object.keys(s).length > 0) resultat[cle] = s;
  }
  return resultat;
}

export function validerPreferencesTableau(v: unknown): PreferencesTableau {
  if (!estObjet(v)) return preferencesParDefaut();
  return {
    densiteGlobale: typeof v.densiteGlobale === 'string' && DENSITES.includes(v.densiteGlobale) ? (v.densiteGlobale as Densite) : 'normal',
    colonnes: validerEntrees(v.colonnes),
    cellules: validerEntrees(v.cellules),
  };
}

function lireTout(): Record<string, unknown> {
  const v = lireJson(CLE_PREFERENCES_TABLEAU);
  return estObjet(v) ? v : {};
}

export function preferencesTableau(moduleId: string): PreferencesTableau {
  return validerPreferencesTableau(lireTout()[moduleId]);
}

export function enregistrerPreferencesTableau(moduleId: string, preferences: unknown): PreferencesTableau {
  const valides = validerPreferencesTableau(preferences);
  const tout = lireTout();
  tout[moduleId] = valides;
  // Storage full or refused: the screen keeps the values in memory.
  ecrireJson(CLE_PREFERENCES_TABLEAU, tout);
  return valides;
}

export function reinitialiserTableau(moduleId: string): PreferencesTableau {
  return enregistrerPreferencesTableau(moduleId, preferencesParDefaut());
}

export const cleCellule = (ligneId: string, cle: string) => `${ligneId}::${cle}`;

export function styleCellule(p: PreferencesTableau, cellule: { ligneId: string; cle: string }, patch: StyleCellule): PreferencesTableau {
  const k = cleCellule(cellule.ligneId, cellule.cle);
  return { ...p, cellules: { ...p.cellules, [k]: { ...p.cellules[k], ...patch } } };
}

export function styleColonne(p: PreferencesTableau, cle: string, patch: StyleCellule): PreferencesTableau {
  return { ...p, colonnes: { ...p.colonnes, [cle]: { ...p.colonnes[cle], ...patch } } };
}

export function changerDensite(p: PreferencesTableau, densite: Densite): PreferencesTableau {
  return { ...p, densiteGlobale: densite };
}

export function nombreReglages(p: PreferencesTableau): number {
  return Object.keys(p.cellules).length + Object.keys(p.colonnes).length + (p.densiteGlobale !== 'normal' ? 1 : 0);
}

const NUM_CALCULE = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'solde', 'net', 'brut', 'prix', 'part', 'ecart', 'arriere', 'avance', 'moyenne', 'note', 'taux', 'qte', 'quantite', 'nb', 'nombre'];
const NUM_AUTRE = ['montant', 'prix', 'total', 'reste', 'solde', 'tarif', 'cout', 'recette', 'salaire', 'frais', 'ecolage', 'acompte', 'versement', 'qte', 'quantite', 'moyenne'];
const DEBUT_CENTRE = /^(code|ref|reference|numero|num|matricule|immatriculation|prefixe|identifiant|id\b)/;

/** Horizontal alignment of a column that nothing overrides. */
export function alignementParDefaut(cle: string, type: string): Horizontal {
  const c = cle.toLowerCase();
  const contient = (mots: readonly string[]) => mots.some((m) => c.includes(m));
  if (type === 'montant' || type === 'decimal' || type === 'entier') return 'right';
  if (type === 'calcule' ? contient(NUM_CALCULE) : contient(NUM_AUTRE)) return 'right';
  if (type === 'date' || type === 'statut' || DEBUT_CENTRE.test(c.trim()) || /date|statut|etat/.test(c)) return 'center';
  return 'left';
}

export function alignementResolu(p: PreferencesTableau, ligneId: string, cle: string, type: string): StyleResolu {
  const cellule = p.cellules[cleCellule(ligneId, cle)] ?? {};
  const colonne = p.colonnes[cle] ?? {};
  return {
    h: cellule.h ?? colonne.h ?? alignementParDefaut(cle, type),
    v: cellule.v ?? colonne.v ?? 'middle',
    pad: cellule.pad ?? colonne.pad ?? p.densiteGlobale ?? 'normal',
  };
}
