// Start-up decision on the principal device: which account is current and
// whether the PIN screen comes first.
import type { CompteStocke } from '../../core/types-base';

import { RAISON_DEMARRAGE, RAISON_MANUELLE } from '../../access/session';

export const RAISON_PIN = RAISON_DEMARRAGE;
export const RAISON_VERROU_MANUEL = RAISON_MANUELLE;

export interface DecisionSession {
  compte: CompteStocke | null;
  verrouille: boolean;
  raison: string;
}

/**
 * The session key opens the workspace only when it names an account that is
 * still active; a revoked account or a new browser session gets the PIN screen.
 * With no account at all the first-run assistant takes over, whatever the key.
 */
export function deciderSession(comptes: readonly CompteStocke[], uidSession: string | null): DecisionSession {
  if (comptes.length === 0) return { compte: null, verrouille: false, raison: '' };
  const session = uidSession ? comptes.find((c) => c.id === uidSession && c.actif === true) : undefined;
  if (session) return { compte: session, verrouille: false, raison: '' };
  return { compte: comptes[0], verrouille: true, raison: RAISON_PIN };
}

