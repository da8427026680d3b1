// Per-account form display settings: field height and label gap. Kept in local
// storage per layout (wide or phone), with a copy per account; unreadable
// values fall back to the layout's defaults and storage errors are ignored.

import { CLASSE_TELEPHONE } from '../ui/disposition';
import { ecrireJson, lireJson } from '../platform/stockage-local';

export interface AffichageFormulaire {
  hauteurChampPx: number;
  espacementLibellePx: number;
  personnaliseParUtilisateur: boolean;
  versionSchema: number;
}

export const CLE_AFFICHAGE = 'korvel-form-affichage';
export const CLE_AFFICHAGE_TELEPHONE = 'korvel-form-affichage-android';
export const VERSION_SCHEMA_AFFICHAGE = 2;

export const HAUTEUR_MIN = 40;
export const HAUTEUR_MAX = 56;
export const ECART_MIN = 2;
export const ECART_MAX = 16;

/** Current layout as the controller marks it on the document root. */
export function dispositionTelephone(): boolean {
  return typeof document !== 'undefined' && document.documentElement.classList.contains(CLASSE_TELEPHONE);
}

export function affichageParDefaut(telephone: boolean = dispositionTelephone()): AffichageFormulaire {
  return {
    hauteurChampPx: telephone ? 40 : 44,
    espacementLibellePx: telephone ? 2 : 8,
    personnaliseParUtilisateur: false,
    versionSchema: VERSION_SCHEMA_AFFICHAGE,
  };
}

function borner(v: unknown, min: number, max: number, defaut: number): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' ? Number(v) : Number.NaN;
  if (!Number.isFinite(n) || n === 0) return defaut;
  return Math.min(max, Math.max(min, Math.round(n)));
}

/** Clamped copy; a missing, zero or non-numeric value takes the layout's default. */
export function bornerAffichage(source: unknown, telephone: boolean): AffichageFormulaire {
  const defaut = affichageParDefaut(telephone);
  const o = typeof source === 'object' && source !== null ? (source as Record<string, unknown>) : {};
  return {
    hauteurChampPx: borner(o.hauteurChampPx, HAUTEUR_MIN, HAUTEUR_MAX, defaut.hauteurChampPx),
    espacementLibellePx: borner(o.espacementLibellePx, ECART_MIN, ECART_MAX, defaut.espacementLibellePx),
    personnaliseParUtilisateur: o.personnaliseParUtilisateur === true,
    versionSchema: VERSION_SCHEMA_AFFICHAGE,
  };
}

const cleGenerale = (telephone: boolean) => (telephone ? CLE_AFFICHAGE_TELEPHONE : CLE_AFFICHAGE);


export function lireAffichageFormulaire(
  compteId?: string,
  telephone: boolean = dispositionTelephone(),
): AffichageFormulaire {
  const cle = cleGenerale(telephone);
  const cleCompte = compteId ? `${cle}-${compteId}` : null;
  const stocke = (cleCompte ? lireJson(cleCompte) : null) ?? lireJson(cle);
  if (stocke === null || typeof stocke !== 'object') return affichageParDefaut(telephone);
  const reglages = bornerAffichage(stocke, telephone);
  // The wide defaults carried over to a phone are too roomy there; a pair the
  // user did not choose on purpose moves to the phone defaults.
  if (telephone && reglages.hauteurChampPx === 44 && reglages.espacementLibellePx === 8 && !reglages.personnaliseParUtilisateur) {
    const compact = { ...affichageParDefaut(true), personnaliseParUtilisateur: false };
    ecrireJson(cle, compact);
    if (cleCompte) ecrireJson(cleCompte, compact);
    return compact;
  }
  return reglages;
}

/** Applies to the document's style variables and stores for the layout and the account. */
export function appliquerAffichageFormulaire(
  reglages: Partial<AffichageFormulaire>,
  compteId?: string,
  telephone: boolean = dispositionTelephone(),
): AffichageFormulaire {
  const cle = cleGenerale(telephone);
  const stocke = lireJson(cle) as { personnaliseParUtilisateur?: unknown } | null;
  const bornes = {
    ...bornerAffichage(reglages, telephone),
    personnaliseParUtilisateur: stocke?.personnaliseParUtilisateur === true,
  };
  if (typeof document !== 'undefined') {
    const style = document.documentElement.style;
    style.setProperty('--korvel-field-height', `${bornes.hauteurChampPx}px`);
    style.setProperty('--korvel-label-gap', `${bornes.espacementLibellePx}px`);
  }
  ecrireJson(cle, bornes);
  if (compteId) ecrireJson(`${cle}-${compteId}`, bornes);
  return bornes;
}
