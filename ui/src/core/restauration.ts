import type { BaseLocale } from './base-locale';
import { journaliser } from './journal';
import { CLE_STRUCTURE } from './structure';
import { TABLES_MODULES } from './modules/liste-modules';

// Restore of the module tables (and the organisation settings) from decrypted
// backup content. The whole restore is one transaction: a failure anywhere
// leaves every table, the settings and the journal exactly as they were.

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  structure?: Record<string, unknown>;
}

const estObjet = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export async function restaurerDonnees(
  base: BaseLocale,
  donnees: unknown,
  utilisateur: string,
): Promise<ResultatRestauration> {
  if (!estObjet(donnees)) throw new Error('Contenu de sauvegarde invalide.');
  const aRestaurer = TABLES_MODULES.filter((t) => Array.isArray(donnees[t]));
  // Records go in as they are, but each needs its key; checked before anything is cleared.
  for (const table of aRestaurer) {
    for (const fiche of donnees[table] as unknown[]) {
      if (!estObjet(fiche) || typeof fiche.id !== 'string' || fiche.id === '') {
        throw new Error(`Fiche sans identifiant dans la table ${table}.`);
      }
    }
  }
  const structure = estObjet(donnees.structure) ? donnees.structure : undefined;

  const tables = TABLES_MODULES.map((t) => base.table(t));
  return base.transaction('rw', [...tables, base.parametres, base.journal], async () => {
    let lignes = 0;
    for (const nom of aRestaurer) {
      const fiches = donnees[nom] as Record<string, unknown>[];
      const table = base.table(nom);
      await table.clear();
      await table.bulkPut(fiches);
      lignes += fiches.length;
    }
    if (structure) await base.parametres.put({ cle: CLE_STRUCTURE, valeur: structure });
    await journaliser(
      base,
      utilisateur,
      'RESTAURATION_SAUVEGARDE',
      'base_locale',
      `tables=${aRestaurer.length};lignes=${lignes}`,
    );
    const resultat: ResultatRestauration = { tablesRestaurees: aRestaurer.length, lignesRestaurees: lignes };
    if (structure) resultat.structure = structure;
    return resultat;
  });
}
