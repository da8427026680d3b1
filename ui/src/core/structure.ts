import type { BaseLocale } from './base-locale';

// Organisation settings ("structure"). Always read merged over the defaults,
// field by field, so old or partial entries (a restored backup, an earlier
// version) still give a complete object.

export const CLE_STRUCTURE = 'structure';

export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
}

export const STRUCTURE_DEFAUT: Readonly<Structure> = Object.freeze({
  nomOrganisme: 'Mon Entreprise',
  niveaux: [],
  paysCode: 'CG',
  devise: 'FCFA',
  mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
  villeSignature: 'Brazzaville',
  signataireTitre: '',
  signataireNom: '',
  signataireFonction: 'Le Responsable',
  afficherLogo: false,
  apposerSignature: false,
  apposerCachet: false,
});

const IMAGES = ['logoDataUrl', 'signatureDataUrl', 'cachetDataUrl'] as const;
const IMAGE_ACCEPTEE = /^data:image\/(png|jpeg|webp)[;,]/;

/**
 * Stored value merged over the defaults. A field of the wrong type takes its
 * default (documents and screens rely on the types); images are kept only as
 * PNG, JPEG or WebP data URLs. Unknown fields pass through untouched.
 */
export function fusionnerStructure(stockee: unknown): Structure {
  const source: Record<string, unknown> =
    typeof stockee === 'object' && stockee !== null && !Array.isArray(stockee) ? { ...stockee } : {};
  const resultat: Record<string, unknown> = { ...source };
  for (const [cle, defaut] of Object.entries(STRUCTURE_DEFAUT)) {
    const v = source[cle];
    if (Array.isArray(defaut)) {
      resultat[cle] = Array.isArray(v) ? v.filter((x) => typeof x === 'string') : [];
    } else {
      resultat[cle] = typeof v === typeof defaut ? v : defaut;
    }
  }
  for (const cle of IMAGES) {
    const v = source[cle];
    if (typeof v !== 'string' || !IMAGE_ACCEPTEE.test(v)) delete resultat[cle];
  }
  return resultat as unknown as Structure;
}

export async function lireStructure(base: BaseLocale): Promise<Structure> {
  return fusionnerStructure((await base.parametres.get(CLE_STRUCTURE))?.valeur);
}

/** Plain put of the whole settings object; the caller journals MAJ_PARAMETRES. */
export async function ecrireStructure(base: BaseLocale, structure: Structure): Promise<void> {
  await base.parametres.put({ cle: CLE_STRUCTURE, valeur: structure });
}
