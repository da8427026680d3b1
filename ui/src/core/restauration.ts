import type { BaseLocale } from './base-locale';
import { journaliser } from './journal';
import { CLE_STRUCTURE } from './structure';
import { cleTombstone, ecrireTombstones, lireTombstones } from './tombstones';
import { TABLES_MODULES } from './modules/liste-modules';

// Restore of the module tables (and the organisation settings) from decrypted
// backup content. The whole restore is one transaction: a failure anywhere
// leaves every table, the settings, the tombstones and the journal exactly as
// they were.

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  structure?: Record<string, unknown>;
}

export interface OptionsRestauration {
  /** Called after each slice of records written, with the records written so far and the total. */
  progression?: (faites: number, total: number) => void;
}

// Records are put in slices: between two slices the page gets to paint, and
// the transaction stays open because a request is always pending or just done.
const TRANCHE = 500;

const estObjet = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export async function restaurerDonnees(
  base: BaseLocale,
  donnees: unknown,
  utilisateur: string,
  { progression }: OptionsRestauration = {},
): Promise<ResultatRestauration> {
  if (!estObjet(donnees)) throw new Error('Contenu de sauvegarde invalide.');
  const aRestaurer = TABLES_MODULES.filter((t) => Array.isArray(donnees[t]));
  // Records go in as they are, but each needs its key; checked before anything is cleared.
  const restaurees = new Set<string>();
  for (const table of aRestaurer) {
    for (const fiche of donnees[table] as unknown[]) {
      if (!estObjet(fiche) || typeof fiche.id !== 'string' || fiche.id === '') {
        throw new Error(`Fiche sans identifiant dans la table ${table}.`);
      }
      restaurees.add(cleTombstone({ table, id: fiche.id }));
    }
  }
  const structure = estObjet(donnees.structure) ? donnees.structure : undefined;
  const total = aRestaurer.reduce((n, t) => n + (donnees[t] as unknown[]).length, 0);

  const tables = TABLES_MODULES.map((t) => base.table(t));
  return base.transaction('rw', [...tables, base.parametres, base.journal, base.meta], async () => {
    let lignes = 0;
    for (const nom of aRestaurer) {
      const fiches = donnees[nom] as Record<string, unknown>[];
      const table = base.table(nom);
      await table.clear();
      for (let i = 0; i < fiches.length; i += TRANCHE) {
        await table.bulkPut(fiches.slice(i, i + TRANCHE));
        progression?.(lignes + Math.min(fiches.length, i + TRANCHE), total);
      }
      lignes += fiches.length;
    }
    // A record brought back must not stay condemned: its tombstone would make
    // the next sync package delete it again on every device, this one included.
    const tombes = await lireTombstones(base);
    const reste = tombes.filter((t) => !restaurees.has(cleTombstone(t)));
    if (reste.length !== tombes.length) await ecrireTombstones(base, reste);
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
