import type { DefinitionModule, Valeurs } from './types';
import { module1 } from './module1-commandes';
import { module2 } from './module2-clientes';
import { module3 } from './module3-catalogue';
import { module4 } from './module4-stock';
import { module5 } from './module5-caisse';

/** The five modules in their one order: menus, dashboard, store schema, samples, every loop. */
export const MODULES: readonly DefinitionModule[] = [module1, module2, module3, module4, module5];

export const TABLES_MODULES: readonly string[] = MODULES.map((m) => m.table);

export function moduleParId(id: string): DefinitionModule | undefined {
  return MODULES.find((m) => m.id === id);
}

export function moduleParTable(table: string): DefinitionModule | undefined {
  return MODULES.find((m) => m.table === table);
}

export function estTableModule(table: unknown): table is string {
  return typeof table === 'string' && TABLES_MODULES.includes(table);
}

/**
 * Evaluates the computed fields in field order, each formula seeing the values
 * set so far, and returns a new object with their results stored.
 */
export function evaluerCalcules(module: DefinitionModule, valeurs: Valeurs): Valeurs {
  const resultat: Valeurs = { ...valeurs };
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule) resultat[champ.cle] = champ.calcule(resultat);
  }
  return resultat;
}

/** Values of a new record: auto values, first option of each list, computed fields. */
export function valeursNouvelleFiche(module: DefinitionModule, maintenant: Date = new Date()): Valeurs {
  const valeurs: Valeurs = {};
  for (const champ of module.champs) {
    if (champ.auto) valeurs[champ.cle] = champ.auto(maintenant);
    else if ((champ.type === 'select' || champ.type === 'statut') && champ.options?.length) {
      valeurs[champ.cle] = champ.options[0];
    } else if (champ.type === 'booleen') valeurs[champ.cle] = true;
  }
  return evaluerCalcules(module, valeurs);
}
