// What the controller keeps for the team screen: its message line (shared with
// the LAN sharing card), the accounts and the invitation list as stored, and
// the hand-off of every team change to the LAN server.
import { lireEquipe, type EtatEquipe } from '../../access/equipe/stockage-equipe';
import type { ActionEquipe } from '../../access/equipe/ecran-equipe';
import type { Controleur } from './controleur';
import { AUCUN_MESSAGE, type Message } from './etat';
import { publierEquipe } from './etat-lan';

export function definirMessageEquipe(c: Controleur, message: Message = AUCUN_MESSAGE): void {
  c.magasin.modifier({ messageEquipe: message });
}

/**
 * After a stored team change: the lists become current (the lock screen reads
 * the same accounts, so a revoked account is refused at once), then the LAN
 * server gets them when sharing is on.
 */
export function equipeModifiee(c: Controleur, etat: EtatEquipe, action: ActionEquipe): void {
  c.magasin.modifier({ comptes: etat.comptes, invitations: etat.invitations });
  if (c.etat.serveurLan.actif) void publierEquipeSurLan(c, { tirer: action === 'activation' });
}

/** Reads the accounts and the invitations again, as the team screen opens. */
export async function rechargerEquipe(c: Controleur): Promise<void> {
  try {
    const { comptes, invitations } = await lireEquipe(c.base);
    c.magasin.modifier({ comptes, invitations });
  } catch {
    /* the lists on screen stay as they were */
  }
}

/**
 * Hands the LAN server a snapshot built from the accounts and invitations
 * just stored and, after a revocation or a reactivation, pulls from it: a
 * pull-and-publish cycle does both, after the one under way if any.
 */
export async function publierEquipeSurLan(c: Controleur, _options: { tirer: boolean }): Promise<void> {
  await publierEquipe(c);
}
