// Entry of integers, amounts and decimals: what a typed text stores, and how a
// stored value reads with and without focus.

const ESPACES = /[\s\u00a0\u202f]/g;

/** Value to store for a typed text: a finite number, or '' when nothing usable was typed. */
export function lireNombreSaisi(texte: unknown, decimal = false): number | '' {
  let t = String(texte ?? '').replace(ESPACES, '').replace(',', '.');
  t = t.replace(decimal ? /[^0-9.-]/g : /[^0-9-]/g, '');
  if (t === '' || t === '-' || t === '.' || t === '-.') return '';
  const n = Number(t);
  return Number.isFinite(n) ? n : '';
}

function grouperMilliers(chiffres: string): string {
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

const FORMAT_DECIMAL = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 4, useGrouping: true });

/** Text shown in a number box: the stored value as it is while focused, formatted otherwise. */
export function afficherNombreSaisi(valeur: unknown, type: string, focus: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  const brut = String(valeur);
  if (focus) return brut;
  const n = typeof valeur === 'number' ? valeur : brut.trim() === '' ? NaN : Number(brut);
  if (!Number.isFinite(n)) return brut;
  if (type === 'decimal') return FORMAT_DECIMAL.format(n).replace(/[\u00a0\u202f]/g, ' ');
  const entier = Math.trunc(n);
  const signe = n < 0 ? '-' : '';
  return signe + grouperMilliers(BigInt(Math.abs(entier)).toString());
}
