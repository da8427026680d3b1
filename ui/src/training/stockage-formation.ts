// Training rows in the store's `formation` table and the practice record
// counts. Rows are written directly: no record metadata, no journal entry.
import type { BaseLocale } from '../core/base-locale';
import type { Fiche } from '../core/types-base';
import type { DefinitionModule } from '../core/modules/types';
import { idLigne, lireLigne, noterEvaluation, type DemandeNotation, type LigneFormation, type Notation } from './resultats';

export const MESSAGE_LECTURE_IMPOSSIBLE =
  'Les résultats de formation de cet appareil sont illisibles pour le moment\u00a0: les modules s’affichent sans note.';
export const MESSAGE_ECRITURE_IMPOSSIBLE =
  "Le résultat n’a pas pu être enregistré sur cet appareil. Vos réponses sont conservées\u00a0: réessayez.";

export interface LectureFormation {
  /** Readable rows by module id; a module without one has no attempt. */
  lignes: Map<string, LigneFormation>;
  /** Practice records per module id. */
  fichesEntrainement: Record<string, number>;
  erreur?: string;
}

/** The learner's rows and the practice counts; an unreadable row or table never stops the screen. */
export async function lireFormation(
  base: BaseLocale,
  apprenant: string,
  modules: readonly DefinitionModule[],
): Promise<LectureFormation> {
  const lignes = new Map<string, LigneFormation>();
  const fichesEntrainement: Record<string, number> = {};
  let erreur: string | undefined;
  const nom = apprenant.trim();
  try {
    const brutes = nom ? await base.formation.bulkGet(modules.map((m) => idLigne(nom, m.id))) : [];
    brutes.forEach((brute, i) => {
      const ligne = lireLigne(brute, modules[i].id);
      if (ligne) lignes.set(modules[i].id, ligne);
    });
  } catch {
    erreur = MESSAGE_LECTURE_IMPOSSIBLE;
  }
  await Promise.all(
    modules.map(async (m) => {
      try {
        fichesEntrainement[m.id] = await base.table<Fiche, string>(m.table).filter((f) => f.est_formation === true).count();
      } catch {
        fichesEntrainement[m.id] = 0;
      }
    }),
  );
  return { lignes, fichesEntrainement, erreur };
}

/**
 * Marks the evaluation against the stored row and stores the result, in one
 * transaction so two quick submissions cannot both start from the old mark.
 * Incomplete answers touch nothing.
 */
export async function enregistrerEvaluation(
  base: BaseLocale,
  demande: Omit<DemandeNotation, 'stockee'>,
): Promise<Notation> {
  const essai = noterEvaluation({ ...demande, stockee: null });
  if (!essai.ok) return essai;
  try {
    return await base.transaction('rw', base.formation, async () => {
      const stockee = lireLigne(await base.formation.get(essai.ligne.id), demande.module.id);
      const notation = noterEvaluation({ ...demande, stockee });
      if (notation.ok) await base.formation.put(notation.ligne);
      return notation;
    });
  } catch {
    return { ok: false, message: MESSAGE_ECRITURE_IMPOSSIBLE };
  }
}
