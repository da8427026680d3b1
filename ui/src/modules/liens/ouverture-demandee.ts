// A screen that sends the user to a module may ask it to open one record's
// sheet or a new form with values filled in. The request waits here for the
// module screen, which takes it once when it opens that module.
import type { Valeurs } from '../../core/modules/types';

export type DemandeOuverture =
  | { moduleId: string; type: 'fiche'; id: string }
  | { moduleId: string; type: 'nouveau'; valeurs: Valeurs };

let enAttente: DemandeOuverture | null = null;

export function demanderOuverture(demande: DemandeOuverture): void {
  enAttente = demande;
}

/** The request for this module, taken once; a request for another module is dropped. */
export function prendreOuverture(moduleId: string): DemandeOuverture | null {
  const d = enAttente;
  enAttente = null;
  return d && d.moduleId === moduleId ? d : null;
}
