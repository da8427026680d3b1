// The module screen's reads and writes, all through the record store. One
// place, so the secondary-device path can take over these three operations.
import type { DefinitionModule } from '../types';
import type { Fiche, FicheEntree } from '../../core/types-base';
import type { BaseLocale } from '../../core/base-locale';
import { trierParModification } from './liste';

export interface ResultatEcriture {
  ok: boolean;
  message?: string;
  fiche?: Fiche;
}

export async function chargerFiches(base: BaseLocale, module: DefinitionModule, formation: boolean): Promise<Fiche[]> {
  return trierParModification(await base.lireFiches(module.table, { formation }));
}

export async function ecrireFiche(
  base: BaseLocale,
  module: DefinitionModule,
  fiche: FicheEntree,
  utilisateur: string,
  formation: boolean,
): Promise<ResultatEcriture> {
  try {
    return { ok: true, fiche: await base.enregistrerFiche(module.table, fiche, utilisateur, formation) };
  } catch (e) {
    return { ok: false, message: `Enregistrement non appliqué : ${e instanceof Error ? e.message : String(e)}` };
  }
}

export async function supprimerFichesModule(
  base: BaseLocale,
  module: DefinitionModule,
  ids: readonly string[],
  utilisateur: string,
): Promise<ResultatEcriture & { nombre?: number }> {
  try {
    return { ok: true, nombre: await base.supprimerFiches(module.table, ids, utilisateur) };
  } catch (e) {
    return { ok: false, message: `Suppression non appliquée : ${e instanceof Error ? e.message : String(e)}` };
  }
}
