import type { BaseLocale } from './base-locale';
import type { Fiche } from './types-base';
import { journaliser } from './journal';
import { MODULES, TABLES_MODULES, evaluerCalcules } from './modules/liste-modules';
import { horodatageIso } from '../platform/horloge';
import type { Resultat } from '../platform/resultat';
import { MESSAGE_DROIT_ECRITURE, MESSAGE_DROIT_PARAMETRES, type Droits } from './roles';

// Sample records, on request only. Both operations run in one transaction so
// the records and the audit line always agree.

export const idExemple = (moduleId: string, n: number): string => `ex-${moduleId}-${n}`;

/**
 * Creates the samples that are missing. A sample id already present is left
 * alone, so an edited sample is never overwritten. No tombstone is touched.
 */
export function genererExemples(base: BaseLocale, utilisateur: string): Promise<number> {
  const maintenant = horodatageIso();
  const tables = TABLES_MODULES.map((t) => base.table(t));
  return base.transaction('rw', [...tables, base.journal], async () => {
    let crees = 0;
    for (const module of MODULES) {
      const table = base.table<Fiche, string>(module.table);
      for (const [i, valeurs] of module.exemples.entries()) {
        const id = idExemple(module.id, i + 1);
        if ((await table.get(id)) !== undefined) continue;
        await table.put({
          ...evaluerCalcules(module, valeurs),
          id,
          op_uuid: `op-${id}`,
          version_enregistrement: 1,
          cree_le: maintenant,
          modifie_le: maintenant,
          est_exemple: true,
          est_formation: false,
        });
        crees++;
      }
    }
    await journaliser(base, utilisateur, 'GENERATION_EXEMPLES', 'tous_modules', `nb=${crees}`);
    return crees;
  });
}

/** Deletes every record whose est_exemple is exactly true; writes no tombstone. */
export function effacerExemples(base: BaseLocale, utilisateur: string): Promise<number> {
  const tables = TABLES_MODULES.map((t) => base.table(t));
  return base.transaction('rw', [...tables, base.journal], async () => {
    let total = 0;
    for (const table of tables) {
      const ids = await table.filter((f: Fiche) => f.est_exemple === true).primaryKeys();
      await table.bulkDelete(ids);
      total += ids.length;
    }
    await journaliser(base, utilisateur, 'EFFACEMENT_EXEMPLES', 'tous_modules', `nb=${total}`);
    return total;
  });
}

/** Who asks for the samples: the journal name and what the role and the mode allow. */
export interface DemandeurExemples {
  utilisateur: string;
  droits: Droits;
  secondaire: boolean;
}

/** Creates the samples for a user allowed to write, on the principal device only. */
export async function chargerExemples(base: BaseLocale, d: DemandeurExemples): Promise<Resultat> {
  if (!d.droits.peutEcrire || d.secondaire) return { ok: false, message: MESSAGE_DROIT_ECRITURE };
  try {
    const n = await genererExemples(base, d.utilisateur);
    return { ok: true, message: `${n} exemples créés.` };
  } catch {
    return { ok: false, message: 'Les exemples n’ont pas pu être créés. Aucune fiche n’a été modifiée.' };
  }
}

/** Deletes the samples; only the owner on the principal device may. */
export async function retirerExemples(base: BaseLocale, d: DemandeurExemples): Promise<Resultat> {
  if (!d.droits.peutGererParametres || d.secondaire) return { ok: false, message: MESSAGE_DROIT_PARAMETRES };
  try {
    const n = await effacerExemples(base, d.utilisateur);
    return { ok: true, message: `${n} exemples supprimés (vos fiches réelles sont préservées).` };
  } catch {
    return { ok: false, message: 'Les exemples n’ont pas pu être supprimés. Aucune fiche n’a été modifiée.' };
  }
}
