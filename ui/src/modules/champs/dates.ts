// Business dates are JJ/MM/AAAA texts in the local calendar, with no time.
// Pure functions shared by the date field, the module screen and documents.
export { dateDuJour } from '../../platform/horloge';

export interface ValidationDate {
  valide: boolean;
  erreur?: string;
  /** AAAA-MM-JJ, set by the strict validation only. */
  iso?: string;
}

export const MESSAGE_FORMAT_DATE = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
export const MESSAGE_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MESSAGE_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const MESSAGE_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';
export const messageDateInexistante = (texte: string) => `La date ${texte} n'existe pas dans le calendrier.`;

export const ANNEE_MIN_SAISIE = 1900;
export const ANNEE_MAX_SAISIE = 2100;

const FORME_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const DEBUT_ISO = /^(\d{4})-(\d{2})-(\d{2})/;

export function joursDansMois(annee: number, mois: number): number {
  // Day 0 of the next month is the last day of this one; mois is 1–12.
  return new Date(annee, mois, 0).getDate();
}

/** Strict validation of a complete date. */
export function validerDate(texte: unknown): ValidationDate {
  const t = String(texte ?? '').trim();
  const m = FORME_DATE.exec(t);
  if (!m) return { valide: false, erreur: MESSAGE_FORMAT_DATE };
  const jour = Number(m[1]);
  const mois = Number(m[2]);
  const annee = Number(m[3]);
  if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGE_MOIS };
  if (annee < ANNEE_MIN_SAISIE || annee > ANNEE_MAX_SAISIE) return { valide: false, erreur: MESSAGE_ANNEE };
  if (jour < 1 || jour > joursDansMois(annee, mois)) return { valide: false, erreur: messageDateInexistante(t) };
  return { valide: true, iso: `${m[3]}-${m[2]}-${m[1]}` };
}

/** Validation while typing: an incomplete date is fine unless what is typed already cannot be right. */
export function validerDateSaisie(texte: unknown, obligatoire: boolean): ValidationDate {
  const t = String(texte ?? '').trim();
  if (t === '') return obligatoire ? { valide: false, erreur: MESSAGE_DATE_OBLIGATOIRE } : { valide: true };
  const chiffres = t.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, erreur: MESSAGE_JOUR };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGE_MOIS };
  }
  return t.length === 10 ? validerDate(t) : { valide: true };
}

/** Typing mask: digits only, slashes put back; a pasted ISO date is turned around. */
export function masquerDate(texte: unknown): string {
  const t = String(texte ?? '');
  const iso = DEBUT_ISO.exec(t);
  if (iso) return `${iso[3]}/${iso[2]}/${iso[1]}`;
  const c = t.replace(/\D/g, '').slice(0, 8);
  if (c.length <= 2) return c;
  if (c.length <= 4) return `${c.slice(0, 2)}/${c.slice(2)}`;
  return `${c.slice(0, 2)}/${c.slice(2, 4)}/${c.slice(4)}`;
}

/**
 * Where the caret goes once a typed text is masked: after the same number of
 * digits as before it in the typed text, so that a digit typed over a selected
 * month lands in the month and not at the end of the date.
 */
export function positionApresMasque(tape: string, position: number, masque: string): number {
  if (DEBUT_ISO.test(tape)) return masque.length;
  const chiffres = tape.slice(0, Math.max(0, position)).replace(/\D/g, '').length;
  if (chiffres === 0) return 0;
  let vus = 0;
  for (let i = 0; i < masque.length; i++) {
    if (/\d/.test(masque[i]) && ++vus === chiffres) return i + 1;
  }
  return masque.length;
}

export function isoVersDate(texte: unknown): string {
  const t = String(texte ?? '');
  const iso = DEBUT_ISO.exec(t);
  return iso ? `${iso[3]}/${iso[2]}/${iso[1]}` : t;
}

/** Character range of the segment (day, month, year) under the cursor. */
export function segmentDate(position: number): [number, number] {
  if (position < 3) return [0, 2];
  if (position < 6) return [3, 5];
  return [6, 10];
}

/** Sortable form of a date value: AAAAMMJJ when the value is a JJ/MM/AAAA date, else the raw text. */
export function cleTriDate(v: unknown): string {
  const t = v === undefined || v === null ? '' : String(v);
  const m = FORME_DATE.exec(t);
  return m ? `${m[3]}${m[2]}${m[1]}` : t;
}

// Calendar panel.
export const MOIS_CALENDRIER = [
  'Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin',
  'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre',
] as const;
export const JOURS_SEMAINE = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'] as const;
export const ANNEE_MIN_CALENDRIER = 1920;
export const ANNEE_MAX_CALENDRIER = 2050;

/** Empty cells before the 1st in a Monday-first grid; mois is 1–12. */
export function decalagePremierJour(annee: number, mois: number): number {
  return (new Date(annee, mois - 1, 1).getDay() + 6) % 7;
}

export function borneAnneeCalendrier(annee: number): number {
  return Math.min(ANNEE_MAX_CALENDRIER, Math.max(ANNEE_MIN_CALENDRIER, annee));
}

export function formerDate(jour: number, mois: number, annee: number): string {
  return `${String(jour).padStart(2, '0')}/${String(mois).padStart(2, '0')}/${String(annee).padStart(4, '0')}`;
}
