// The one amount format of the system, and the rules deciding which fields
// are shown as amounts.

import { nombre } from './modules/formules';

/**
 * "25 000 FCFA": rounded to the unit (halves towards +∞, as Math.round does),
 * thousands separated by ordinary spaces, never a decimal part.
 */
export function formaterMontant(valeur: unknown, devise: string = 'FCFA'): string {
  const arrondi = Math.round(nombre(valeur));
  const signe = arrondi < 0 ? '-' : '';
  // BigInt keeps all digits where toString would switch to exponent notation.
  const chiffres = BigInt(Math.abs(arrondi)).toString();
  const groupes = chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
  return `${signe}${groupes} ${devise}`;
}

/**
 * An amount as the screen shows it: narrow no-break spaces between the digit
 * groups and a no-break space before the currency, so it never breaks across
 * lines. Files, CSV and documents keep `formaterMontant`'s ordinary spaces.
 */
export function formaterMontantEcran(valeur: unknown, devise: string = 'FCFA'): string {
  return typographieMontant(formaterMontant(valeur, devise));
}

/** `formaterMontant`'s text with the screen's spaces. */
export function typographieMontant(texte: string): string {
  return texte.replace(/(?<=\d) (?=\d)/g, '\u202f').replace(/ /g, '\u00a0');
}

const contient = (cle: string, morceaux: readonly string[]) => morceaux.some((m) => cle.includes(m));

const AFFICHE = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'];
// 'reste' is here so that a balance due (reste_a_payer) is an amount on phones too.
const COMPACTE = ['montant', 'solde', 'total', 'reste', 'verse', 'attendu', 'arriere', 'avance', 'cout', 'prix', 'part_'];
const COMPACTE_EXCLUS = ['moyenne', 'pct'];

/** Amount in documents, the desktop list, the record view and the WhatsApp summary. */
export function estMontantAffiche(cle: string, type: string): boolean {
  return type === 'montant' || (type === 'calcule' && contient(cle, AFFICHE));
}

/** Amount in the phone table of the module screen. */
export function estMontantListeCompacte(cle: string, type: string): boolean {
  return (
    type === 'montant' ||
    (type === 'calcule' && contient(cle, COMPACTE) && !contient(cle, COMPACTE_EXCLUS))
  );
}

const FORMAT_QUANTITE = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 3, useGrouping: true });

/**
 * A measured quantity as people write it: "2,5", "1 250,75" (ordinary
 * spaces, as amounts have them); anything that is no number shows as it is.
 */
export function formaterQuantite(valeur: unknown): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  const n = typeof valeur === 'number' ? valeur : Number(String(valeur).replace(',', '.'));
  if (!Number.isFinite(n) || (typeof valeur === 'string' && valeur.trim() === '')) return String(valeur);
  return FORMAT_QUANTITE.format(n).replace(/[\u00a0\u202f]/g, ' ');
}
