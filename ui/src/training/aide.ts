// What the help centre says about a module, from its definition.
import type { DefinitionModule } from '../core/modules/types';

/** Step 2 of a module's card: its required fields, else its first four fields. */
export function champsAide(module: DefinitionModule): string[] {
  const obligatoires = module.champs.filter((c) => c.obligatoire);
  return (obligatoires.length ? obligatoires : module.champs.slice(0, 4)).map((c) => c.libelle);
}

export const documentAide = (module: DefinitionModule): string => module.documents[0]?.nom || 'Document A4';

export const libelleOnglet = (module: DefinitionModule): string => module.nomCourt || module.nom;
