// Countries the workshop can be set up in, with their currency. The order is
// the order of every country selector.

export interface Pays {
  nom: string;
  code: string;
  indicatif: string;
  /** ISO 4217 code, shown only inside the "Devise : …" mention. */
  devise: string;
  /** Word written after every amount. */
  deviseAffichee: string;
}

export const PAYS: readonly Pays[] = [
  { nom: 'Cameroun', code: 'CM', indicatif: '+237', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'République centrafricaine', code: 'CF', indicatif: '+236', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'République du Congo', code: 'CG', indicatif: '+242', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Gabon', code: 'GA', indicatif: '+241', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Tchad', code: 'TD', indicatif: '+235', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Bénin', code: 'BJ', indicatif: '+229', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Burkina Faso', code: 'BF', indicatif: '+226', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: "Côte d'Ivoire", code: 'CI', indicatif: '+225', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Mali', code: 'ML', indicatif: '+223', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Niger', code: 'NE', indicatif: '+227', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Sénégal', code: 'SN', indicatif: '+221', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Togo', code: 'TG', indicatif: '+228', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'République démocratique du Congo', code: 'CD', indicatif: '+243', devise: 'CDF', deviseAffichee: 'CDF' },
];

export const CODE_PAYS_DEFAUT = 'CG';

const PAYS_DEFAUT = PAYS.find((p) => p.code === CODE_PAYS_DEFAUT)!;

/** Exact, case-sensitive lookup; anything unknown gives the default country. */
export function paysParCode(code: unknown): Pays {
  return PAYS.find((p) => p.code === code) ?? PAYS_DEFAUT;
}

/** Option text of a country selector: "Cameroun (+237 — FCFA)". */
export function optionPays(pays: Pays): string {
  return `${pays.nom} (${pays.indicatif} — ${pays.deviseAffichee})`;
}

export function mentionPays(pays: Pays): string {
  return `${pays.nom}\nDevise : ${pays.deviseAffichee} (${pays.devise})`;
}

export interface ChampsPays {
  paysCode: string;
  devise: string;
  mentionsDroite: string;
}

/** The identity with its three currency fields set from the country; a new object. */
export function appliquerPays<T extends object>(identite: T, code: unknown): T & ChampsPays {
  const pays = paysParCode(code);
  return { ...identite, paysCode: pays.code, devise: pays.deviseAffichee, mentionsDroite: mentionPays(pays) };
}
