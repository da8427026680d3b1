// Entry of integers, amounts and decimals: what a typed text stores, and how a
// stored value reads with and without focus.

const ESPACES = /[\s\u00a0\u202f]/g;

const ENTIER = /^-?\d+$/;
const DECIMAL = /^-?(\d+([.,]\d*)?|[.,]\d+)$/;

/**
 * Value to store for a typed text: a finite number, '' when nothing was
 * typed, or the text itself when it is no number of this kind (a letter, a
 * comma in a whole number): nothing the user typed is dropped, and the form
 * refuses it with the field's name. Spaces between digit groups are fine; a
 * decimal field takes one comma or point.
 */
export function lireNombreSaisi(texte: unknown, decimal = false): number | string {
  const brut = String(texte ?? '');
  const t = brut.replace(ESPACES, '');
  if (t === '') return '';
  if (!(decimal ? DECIMAL : ENTIER).test(t)) return brut;
  const n = Number(t.replace(',', '.'));
  return Number.isFinite(n) ? n : brut;
}

/** Whether a stored or typed value is a number of the field's kind ('' counts as one: empty). */
export function estNombreValide(valeur: unknown, type: string): boolean {
  if (valeur === undefined || valeur === null || valeur === '') return true;
  // A stored amount with cents (older data, another device) stays acceptable; a count never has a fraction.
  if (typeof valeur === 'number') return Number.isFinite(valeur) && (type !== 'entier' || Number.isInteger(valeur));
  return typeof lireNombreSaisi(valeur, type === 'decimal') === 'number';
}

/** The message of a value that is no number of the field's kind. */
export function messageNombreInvalide(libelle: string, type: string): string {
  if (type === 'decimal') return `Le champ «\u00a0${libelle}\u00a0» attend un nombre\u00a0: des chiffres, et une virgule pour les décimales.`;
  if (type === 'montant') return `Le champ «\u00a0${libelle}\u00a0» attend un montant en chiffres, sans virgule ni lettre.`;
  return `Le champ «\u00a0${libelle}\u00a0» attend un nombre entier\u00a0: des chiffres, sans virgule ni lettre.`;
}

function grouperMilliers(chiffres: string): string {
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

const FORMAT_DECIMAL = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 4, useGrouping: true });

/**
 * Text shown in a number box: the stored value as it is while focused (a
 * decimal with its comma), formatted otherwise; a text that is no number
 * shows as it was typed.
 */
export function afficherNombreSaisi(valeur: unknown, type: string, focus: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  const brut = String(valeur);
  if (focus) return typeof valeur === 'number' && type === 'decimal' ? brut.replace('.', ',') : brut;
  const n = typeof valeur === 'number' ? valeur : brut.trim() === '' ? NaN : Number(brut);
  if (!Number.isFinite(n)) return brut;
  if (type === 'decimal') return FORMAT_DECIMAL.format(n).replace(/[\u00a0\u202f]/g, ' ');
  const entier = Math.trunc(n);
  const signe = n < 0 ? '-' : '';
  return signe + grouperMilliers(BigInt(Math.abs(entier)).toString());
}
