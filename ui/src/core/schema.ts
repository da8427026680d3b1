import type { DefinitionModule } from './modules/types';
import { APPLICATION } from './application';

// Database name: "korvel_" + the application identifier with every character
// other than an ASCII letter or digit replaced by "_".
export const IDENTIFIANT_APPLICATION = APPLICATION.identifiantPaquet;
export const NOM_BASE = `korvel_${IDENTIFIANT_APPLICATION.replace(/[^A-Za-z0-9]/g, '_')}`;
export const VERSION_BASE = 1;

const INDEXES_FICHE = ['id', 'cree_le', 'est_exemple', 'est_formation'];

/** Key and indexes of a module table: the metadata, then the first four list columns. */
export function indexesTableModule(module: DefinitionModule): string[] {
  const liste = [...INDEXES_FICHE];
  for (const colonne of module.colonnes.slice(0, 4)) {
    if (colonne && !liste.includes(colonne)) liste.push(colonne);
  }
  return liste;
}

/** Dexie store declarations, derived from the module definitions. */
export function schemaBase(modules: readonly DefinitionModule[]): Record<string, string> {
  const schema: Record<string, string> = {
    comptes: 'id, identifiant, role, actif',
    parametres: 'cle',
    journal: 'id, horodatage, action, cible',
    meta: 'cle',
    formation: 'id, apprenant_id, module_id, etat',
  };
  for (const module of modules) schema[module.table] = indexesTableModule(module).join(', ');
  return schema;
}
