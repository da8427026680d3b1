import type { Valeurs } from './modules/types';

/** A business record as stored: field values plus the metadata every record carries. */
export interface Fiche extends Valeurs {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_exemple: boolean;
  est_formation: boolean;
}

/** What a caller hands to enregistrerFiche: field values, optionally id, op_uuid, est_exemple. */
export type FicheEntree = Valeurs & { id?: unknown; op_uuid?: unknown; est_exemple?: unknown };

/** Metadata names; the conflict view leaves them out when comparing two versions. */
export const CHAMPS_META = [
  'id',
  'op_uuid',
  'cree_le',
  'modifie_le',
  'version_enregistrement',
  'est_exemple',
  'est_formation',
] as const;

export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

/** Entry of `parametres` and `meta`. */
export interface EntreeCle<T = unknown> {
  cle: string;
  valeur: T;
}

/** Account as the store indexes it; the accounts feature owns the rest of its fields. */
export interface CompteStocke {
  id: string;
  identifiant: string;
  role: string;
  actif: boolean;
  [champ: string]: unknown;
}

/** Training quiz result, keyed `<learner>::<module id>`. */
export interface ResultatFormation {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: string;
  [champ: string]: unknown;
}
