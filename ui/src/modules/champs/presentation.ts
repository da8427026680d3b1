// How a field is presented in a form: a label short enough for one line, a
// placeholder, a hint, a tooltip, and whether it may share a row on a phone.
import type { DefinitionChamp } from '../../core/modules/types';
import { paysParCode } from '../../core/pays';

export interface PresentationChamp {
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
  largeurEmEstimee: number;
  compatibleDemiColonne: boolean;
}

const DEVISES = '(?:F\\s?CFA|FCFA|XAF|XOF|CDF|USD|EUR)';
const PARENTHESE_DEVISE = new RegExp(`\\s*\\(\\s*${DEVISES}\\s*\\)`, 'gi');
const EST_DEVISE = new RegExp(`^\\s*${DEVISES}\\s*$`, 'i');

/** Pattern text with é/e and '/’ treated alike; the rest matched literally. */
function motif(texte: string): string {
  return texte
    .replace(/[.*+?^${}()|[\]\\]/g, '\\$&')
    .replace(/[eé]/g, '[eé]')
    .replace(/['’]/g, "['’]");
}
const regle = (texte: string, flags = 'giu') => new RegExp(motif(texte), flags);
const avantMot = '(?<![\\p{L}\\p{N}])';
const apresMot = '(?![\\p{L}\\p{N}])';

// Whole-label rewrites for long labels of other vocabularies (compared after
// folding case and accents). None of the workshop's own labels is listed.
const REECRITURES_ENTIERES: ReadonlyArray<[string, string]> = [
  ['numero de telephone', 'Téléphone'],
  ['numero de telephone whatsapp', 'WhatsApp'],
  ['informations complementaires', 'Observations'],
  ['adresse electronique', 'E-mail'],
  ['adresse e-mail', 'E-mail'],
  ['adresse de residence', 'Adresse'],
  ['date de naissance', 'Naissance'],
  ['lieu de naissance', 'Lieu naissance'],
  ['nom et prenom', 'Nom complet'],
  ['nom et prenoms', 'Nom complet'],
  ['nom complet du client', 'Client'],
  ['nom complet de la cliente', 'Cliente'],
  ['piece d identite', 'Pièce identité'],
  ['numero de piece d identite', 'N° pièce identité'],
  ['mode de reglement', 'Paiement'],
  ['moyen de paiement', 'Paiement'],
  ['personne a contacter en cas d urgence', 'Contact urgence'],
  ['observations et remarques', 'Observations'],
  ['commentaires et observations', 'Observations'],
];

const plier = (t: string) =>
  t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().replace(/['’]/g, ' ').replace(/\s+/g, ' ').trim();

const REECRITURES: ReadonlyArray<[RegExp, string]> = [
  [PARENTHESE_DEVISE, ''],
  [/\s*\([^)]*\)/g, ''],
  [new RegExp(`${avantMot}(?:${motif("Numéro d'")}|${motif('Numéro de la ')}|${motif('Numéro du ')}|${motif('Numéro de ')}|${motif('Numéro ')})`, 'giu'), 'N° '],
  [new RegExp(`${avantMot}${motif("Date d'expiration")}(?:${motif(" de l'")}|${motif(' de la')}|${motif(' du')})?\\s*`, 'giu'), 'Fin '],
  [new RegExp(`${avantMot}(?:${motif('Date de mise en ')}|${motif('Date prévue de ')})`, 'giu'), 'Date '],
  [regle('Montant total '), 'Total '],
  [regle('Montant restant à '), 'Reste à '],
  [new RegExp(`${avantMot}(?:${motif('Montant du ')}|${motif('Montant de la ')}|${motif('Montant des ')})`, 'giu'), ''],
  [regle('Quantité totale '), 'Qté '],
  [new RegExp(`${avantMot}(?:${motif('Nombre total de ')}|${motif('Nombre de ')})`, 'giu'), 'Nb '],
  [new RegExp(`${avantMot}${motif('Référence')}(?:${motif(' du')}${apresMot}|${motif(' de la')}${apresMot}|${motif(" d'")})?\\s*`, 'giu'), 'Réf. '],
  [
    new RegExp(
      `${avantMot}(?:${['récapitulative', 'réelle du', 'calculée', 'calculé', 'actuellement'].map(motif).join('|')}|${motif('concerné')}e?s?|${motif('officiel')}(?:le)?|${motif('constaté')}e?s?|${motif('enregistré')}e?s?)${apresMot}`,
      'giu',
    ),
    '',
  ],
  [regle('déductibles admises'), 'déductibles'],
  [/\s{2,}/g, ' '],
];

const MOTS_FINAUX = new Set(['de', 'du', 'des', 'la', 'le', 'les', "d'", "l'", 'd’', 'l’', 'et', 'ou', 'en', 'à', 'pour']);

const capitaliser = (t: string) => (t ? t.charAt(0).toLocaleUpperCase('fr') + t.slice(1) : t);

// A label a little over the usual length is shown whole rather than cut
// ("Date essayage / livraison"): the form has room for it and a cut one
// loses its meaning.
const LONGUEUR_LIBELLE = 22;
const LONGUEUR_LIBELLE_ENTIER = 26;
const SIGNES_FINAUX = new Set(['/', '&', '-', '–', '—', '+', ',', ';', ':']);

/** Keeps whole words within 22 characters (at least 6), without a dangling small word or sign. */
function couperMots(texte: string): string {
  if (texte.length <= LONGUEUR_LIBELLE_ENTIER) return texte;
  const mots = texte.split(' ');
  let garde = '';
  for (const mot of mots) {
    const essai = garde ? `${garde} ${mot}` : mot;
    if (essai.length > LONGUEUR_LIBELLE && garde.length >= 6) break;
    garde = essai;
  }
  if (garde.length < 5) return texte;
  const morceaux = garde.split(' ');
  // "Coût doublure &" or "Poitrine / Taille /": drop the sign, then a small word left hanging.
  while (morceaux.length > 1 && SIGNES_FINAUX.has(morceaux[morceaux.length - 1])) morceaux.pop();
  if (morceaux.length > 1 && MOTS_FINAUX.has(morceaux[morceaux.length - 1].toLowerCase())) morceaux.pop();
  return morceaux.join(' ');
}

const MOTS_MONTANT = ['montant', 'solde', 'total', 'part_', 'reste', 'arriere', 'avance', 'cout', 'prix'];
const MOTS_NON_MONTANT = ['moyenne', 'pct', 'pourcent'];

export function estChampMontant(champ: Pick<DefinitionChamp, 'cle' | 'libelle' | 'type'>): boolean {
  if (champ.type === 'montant') return true;
  if (champ.type !== 'calcule') return false;
  const cle = champ.cle.toLowerCase();
  if (MOTS_NON_MONTANT.some((m) => cle.includes(m))) return false;
  return new RegExp(`\\(\\s*${DEVISES}\\s*\\)`, 'i').test(champ.libelle ?? '') || MOTS_MONTANT.some((m) => cle.includes(m));
}

export function estCleTelephone(cle: string): boolean {
  const c = cle.toLowerCase();
  return c.includes('telephone') || c.includes('tel') || c.includes('whatsapp');
}

// Sample numbers in each country's international format, for placeholders.
const NUMEROS_EXEMPLE: Record<string, string> = {
  CM: '+237 6 71 23 45 67',
  CF: '+236 70 12 34 56',
  CG: '+242 06 612 34 56',
  GA: '+241 077 12 34 56',
  TD: '+235 66 12 34 56',
  BJ: '+229 01 97 12 34 56',
  BF: '+226 70 12 34 56',
  CI: '+225 07 12 34 56 78',
  ML: '+223 76 12 34 56',
  NE: '+227 96 12 34 56',
  SN: '+221 77 123 45 67',
  TG: '+228 90 12 34 56',
  CD: '+243 81 234 5678',
};

export function numeroTelephoneExemple(paysCode?: string): string {
  const pays = paysParCode(paysCode);
  return NUMEROS_EXEMPLE[pays.code] ?? `${pays.indicatif} 00 00 00 00`;
}

const LARGE = new Set(['M', 'W', '@', '#', '%']);
const ETROIT = new Set(['i', 'l', '1', '!', '.', ',', ';', ':', "'", '’', '|', '(', ')', '[', ']', '{', '}', ' ']);
const MOYEN_ETROIT = new Set(['f', 'r', 't', 'j', '-', '/']);

/** Estimated width of a label in em, from rough per-character widths. */
export function largeurLibelleEm(texte: string): number {
  let somme = 0;
  for (const c of texte) {
    if (LARGE.has(c)) somme += 0.92;
    else if (/\p{Lu}/u.test(c)) somme += 0.68;
    else if (c === 'm' || c === 'w') somme += 0.78;
    else if (ETROIT.has(c)) somme += 0.32;
    else if (MOYEN_ETROIT.has(c)) somme += 0.42;
    else somme += 0.56;
  }
  return Math.round(somme * 100) / 100;
}

const TYPES_DEMI = new Set(['date', 'montant', 'entier', 'decimal', 'calcule', 'statut']);

/** Short label of a field as shown in forms and on the record sheet. */
export function libelleCourtChamp(champ: Pick<DefinitionChamp, 'cle' | 'libelle' | 'type'>, devise = 'FCFA'): string {
  return presentationBase(champ, devise).label;
}

function presentationBase(champ: Pick<DefinitionChamp, 'cle' | 'libelle' | 'type'>, devise: string) {
  const complet = champ.libelle || champ.cle;
  const parenthese = /\(([^)]*)\)/.exec(complet)?.[1]?.trim() ?? '';
  const entiere = REECRITURES_ENTIERES.find(([de]) => de === plier(complet.replace(/\([^)]*\)/g, '')));
  let label: string;
  if (entiere) label = entiere[1];
  else {
    label = complet;
    for (const [re, par] of REECRITURES) label = label.replace(re, par);
    label = label.trim();
    const signe = /[,;:]/.exec(label);
    if (signe && label.length > 24) label = label.slice(0, signe.index).trim();
    label = couperMots(capitaliser(label));
  }
  if (estChampMontant(champ)) label = `${label.replace(PARENTHESE_DEVISE, '').trim()} (${devise})`;
  return { complet, parenthese, label };
}

export function presentationChamp(champ: DefinitionChamp, devise = 'FCFA', paysCode?: string): PresentationChamp {
  const { complet, parenthese, label } = presentationBase(champ, devise);
  const bas = label.toLocaleLowerCase('fr');

  let placeholder: string;
  if (champ.type === 'montant') placeholder = 'Ex. 25 000';
  else if (champ.type === 'entier') placeholder = 'Ex. 1';
  else if (champ.type === 'decimal') placeholder = 'Ex. 10,5';
  else if (estCleTelephone(champ.cle)) placeholder = `Ex. ${numeroTelephoneExemple(paysCode)}`;
  else if (champ.type === 'textarea') placeholder = 'Précisions ou notes (facultatif)';
  else placeholder = `Saisir ${bas}`;

  let hint: string;
  if (parenthese && !EST_DEVISE.test(parenthese) && parenthese.toLowerCase() !== 'auto') hint = capitaliser(parenthese);
  else if (champ.type === 'montant') hint = 'Chiffres uniquement (espaces auto)';
  else if (champ.type === 'calcule') hint = 'Calcul automatique en temps réel';
  else if (champ.type === 'select' || champ.type === 'statut') hint = 'Choisir une option';
  else if (champ.type === 'textarea') hint = 'Notes facultatives';
  else hint = `Renseigner : ${bas}`;

  const largeur = largeurLibelleEm(champ.obligatoire ? `${label} *` : label);
  const typeCompatible =
    TYPES_DEMI.has(champ.type) ||
    (champ.type === 'select' && (champ.options ?? []).every((o) => o.length <= 20)) ||
    (champ.type === 'texte' && champ.court);

  return {
    label,
    labelComplet: complet,
    placeholder,
    hint,
    tooltip: `${complet} — ${hint}`,
    largeurEmEstimee: largeur,
    compatibleDemiColonne: typeCompatible && champ.type !== 'textarea' && largeur <= 8.6,
  };
}
