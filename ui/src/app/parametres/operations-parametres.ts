// What the settings screen does to the shared state: edit the organisation's
// settings, store them with their journal line, run the sample operations
// and keep the screen's message line.
import { CLE_STRUCTURE, ecrireStructure, type Structure } from '../../core/structure';
import { MESSAGE_DROIT_PARAMETRES } from '../../core/roles';
import { chargerExemples, retirerExemples } from '../../core/exemples';
import type { Resultat } from '../../platform/resultat';
import type { Controleur } from '../controleur/controleur';
import { changementLocalLan } from '../controleur/etat-lan';
import { AUCUN_MESSAGE, type Message } from '../controleur/etat';

export const MESSAGE_PARAMETRES_DEFAUT = 'Identité et préférences documentaires enregistrées.';
export const MESSAGE_ECHEC_ENREGISTREMENT =
  'Les paramètres n’ont pas pu être enregistrés sur cet appareil. Réessayez\u00a0; vos saisies sont conservées à l’écran.';

/** Edits change the current settings at once; only enregistrerStructure stores them. */
export function modifierStructure(c: Controleur, changement: Partial<Structure>): void {
  c.magasin.modifier((e) => ({ structure: { ...e.structure, ...changement } }));
}

export function definirMessageParametres(c: Controleur, message: Message = AUCUN_MESSAGE): void {
  c.magasin.modifier({ messageParametres: message });
}

/**
 * Stores the settings and journals MAJ_PARAMETRES in one transaction, so an
 * entry never claims a change that was not kept (nor the reverse).
 */
export async function enregistrerStructure(
  c: Controleur,
  structure: Structure,
  message = MESSAGE_PARAMETRES_DEFAUT,
): Promise<Resultat> {
  if (!c.droits.peutGererParametres || c.etat.secondaire) {
    definirMessageParametres(c, { texte: MESSAGE_DROIT_PARAMETRES, erreur: true });
    return { ok: false, message: MESSAGE_DROIT_PARAMETRES };
  }
  const base = c.base;
  try {
    await base.transaction('rw', base.parametres, base.journal, async () => {
      await ecrireStructure(base, structure);
      await base.journaliser(c.utilisateur, 'MAJ_PARAMETRES', CLE_STRUCTURE, structure.nomOrganisme);
    });
  } catch {
    definirMessageParametres(c, { texte: MESSAGE_ECHEC_ENREGISTREMENT, erreur: true });
    return { ok: false, message: MESSAGE_ECHEC_ENREGISTREMENT };
  }
  c.magasin.modifier({ structure, messageParametres: { texte: message, erreur: false } });
  changementLocalLan(c);
  return { ok: true, message };
}

/** Creates or deletes the sample records, then refreshes the counts. */
export async function operationExemples(c: Controleur, operation: 'creer' | 'effacer'): Promise<Resultat> {
  const demandeur = { utilisateur: c.utilisateur, droits: c.droits, secondaire: c.etat.secondaire };
  const r = await (operation === 'creer' ? chargerExemples : retirerExemples)(c.base, demandeur);
  if (r.ok) await c.recompter();
  return r;
}
