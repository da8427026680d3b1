// Reading and checking the audit journal for its screen. A failure becomes an
// empty list or a French message, so the screen never throws. Both check the
// reader's right themselves: the screen is not the only way to call them.
import type { BaseLocale } from '../../core/base-locale';
import { NB_JOURNAL_ECRAN, type ResultatVerification } from '../../core/journal';
import type { Droits } from '../../core/roles';
import type { EntreeJournal } from '../../core/types-base';

export const MESSAGE_VERIFICATION_IMPOSSIBLE = 'La vérification du journal n’a pas pu être menée. Réessayez.';
export const MESSAGE_DROIT_AUDIT = 'Seuls le Propriétaire et les gestionnaires peuvent consulter le journal d’audit.';

export type ResultatVerificationEcran = { ok: true; verification: ResultatVerification } | { ok: false; message: string };

type DroitAudit = Pick<Droits, 'peutVoirAudit'>;

/** The newest entries first; an unreadable journal, or a reader without the right, gets an empty list. */
export async function lireJournalEcran(base: BaseLocale, droits: DroitAudit): Promise<EntreeJournal[]> {
  if (!droits.peutVoirAudit) return [];
  try {
    return await base.lireJournalRecent(NB_JOURNAL_ECRAN);
  } catch {
    return [];
  }
}

export async function verifierJournalEcran(base: BaseLocale, droits: DroitAudit): Promise<ResultatVerificationEcran> {
  if (!droits.peutVoirAudit) return { ok: false, message: MESSAGE_DROIT_AUDIT };
  try {
    return { ok: true, verification: await base.verifierJournal() };
  } catch {
    return { ok: false, message: MESSAGE_VERIFICATION_IMPOSSIBLE };
  }
}
