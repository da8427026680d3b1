// Reading and checking the audit journal for its screen. A failure becomes an
// empty list or a French message, so the screen never throws.
import type { BaseLocale } from '../../core/base-locale';
import { NB_JOURNAL_ECRAN, type ResultatVerification } from '../../core/journal';
import type { EntreeJournal } from '../../core/types-base';

export const MESSAGE_VERIFICATION_IMPOSSIBLE = "La vérification du journal n'a pas pu être menée. Réessayez.";

export type ResultatVerificationEcran = { ok: true; verification: ResultatVerification } | { ok: false; message: string };

/** The newest entries first; an unreadable journal shows as empty. */
export async function lireJournalEcran(base: BaseLocale): Promise<EntreeJournal[]> {
  try {
    return await base.lireJournalRecent(NB_JOURNAL_ECRAN);
  } catch {
    return [];
  }
}

export async function verifierJournalEcran(base: BaseLocale): Promise<ResultatVerificationEcran> {
  try {
    return { ok: true, verification: await base.verifierJournal() };
  } catch {
    return { ok: false, message: MESSAGE_VERIFICATION_IMPOSSIBLE };
  }
}
