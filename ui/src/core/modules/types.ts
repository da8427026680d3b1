// Shape of a workshop module definition. The five definitions are plain data;
// the module screen, the record store, documents, CSV and sync all read them.

export type TypeChamp =
  | 'texte'
  | 'textarea'
  | 'date'
  | 'select'
  | 'statut'
  | 'entier'
  | 'montant'
  | 'calcule'
  | 'decimal'
  | 'booleen';

/** Field values of one record, under the field keys. */
export type Valeurs = Record<string, unknown>;

export interface DefinitionChamp {
  cle: string;
  libelle: string;
  type: TypeChamp;
  obligatoire: boolean;
  court: boolean;
  /** Value proposed for a new record; the clock is injectable for tests. */
  auto?: (maintenant?: Date) => string;
  options?: readonly string[];
  calcule?: (valeurs: Valeurs) => number;
  /** Table of another module whose records are offered as suggestions. */
  reference?: string;
  /** The field is shown and validated only when this holds. */
  afficheSi?: (valeurs: Valeurs) => boolean;
}

/**
 * An indicator's value over the displayed records. `cumulable`: its value
 * over a list is the sum of its values over any split of it (sums, counts).
 */
export type Formule = ((fiches: readonly Valeurs[]) => number) & { cumulable?: true };

export interface Indicateur {
  libelle: string;
  formule: Formule;
  estMontant?: boolean;
  unite?: string;
}

export interface DocumentModule {
  id: string;
  nom: string;
  format: 'A4';
  signable: boolean;
}

export interface DefinitionModule {
  id: string;
  nom: string;
  nomCourt: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: readonly DefinitionChamp[];
  colonnes: readonly string[];
  triDefaut: { colonne: string; sens: 'asc' | 'desc' };
  indicateurs: readonly Indicateur[];
  documents: readonly DocumentModule[];
  parametres: readonly unknown[];
  exemples: readonly Valeurs[];
}
