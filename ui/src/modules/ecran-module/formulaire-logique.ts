// Values of a new or edited record, the draft kept while entering a new one,
// and the checks run before saving.
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { evaluerCalcules } from '../../core/modules/liste-modules';
import { dateDuJour, validerDate } from '../champs/dates';
import { estVide } from './presentation-liste';
import { ecrireJson, effacerCle, lireJson } from '../../platform/stockage-local';
import { estNombreValide, messageNombreInvalide } from '../champs/nombres';

const NUMERIQUES = new Set(['entier', 'montant', 'decimal']);

/** Raised when the user leaves a changed form without saving: its draft goes. */
export const EVENEMENT_ABANDON_FORMULAIRE = 'korvel-abandon-formulaire';

export function cleBrouillon(moduleId: string, formation: boolean): string {
  return `korvel-draft-${moduleId}-${formation ? 'form' : 'op'}`;
}

export function lireBrouillon(moduleId: string, formation: boolean): Valeurs | null {
  const v = lireJson(cleBrouillon(moduleId, formation));
  return typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Valeurs) : null;
}

/** A full or refused storage only loses the draft, never the form. */
export function ecrireBrouillon(moduleId: string, formation: boolean, valeurs: Valeurs): void {
  ecrireJson(cleBrouillon(moduleId, formation), valeurs);
}

export function supprimerBrouillon(moduleId: string, formation: boolean): void {
  effacerCle(cleBrouillon(moduleId, formation));
}

/** Values of a new record: the draft where it holds something, else each field's default. */
export function valeursNouvelleFiche(module: DefinitionModule, brouillon: Valeurs | null, maintenant = new Date()): Valeurs {
  const valeurs: Valeurs = {};
  for (const champ of module.champs) {
    let defaut: unknown = '';
    if (champ.auto) defaut = champ.auto(maintenant);
    else if (champ.type === 'date') defaut = dateDuJour(maintenant);
    else if ((champ.type === 'statut' || champ.type === 'select') && champ.options?.length) defaut = champ.options[0];
    else if (champ.type === 'booleen') defaut = true;
    const b = brouillon?.[champ.cle];
    valeurs[champ.cle] = b !== undefined && b !== null && b !== '' ? b : defaut;
  }
  return valeurs;
}

export function valeursEdition(module: DefinitionModule, fiche: Fiche): Valeurs {
  const valeurs: Valeurs = { id: fiche.id };
  for (const champ of module.champs) valeurs[champ.cle] = fiche[champ.cle] ?? '';
  return valeurs;
}

export function valeursCalculees(module: DefinitionModule, valeurs: Valeurs): Valeurs {
  return evaluerCalcules(module, valeurs);
}

export function champAffiche(champ: DefinitionModule['champs'][number], valeurs: Valeurs): boolean {
  return !champ.afficheSi || champ.afficheSi(valeurs);
}

/** Message per field that blocks saving; empty when the form can be saved. */
export function validerFormulaire(module: DefinitionModule, valeurs: Valeurs): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    if (!champAffiche(champ, valeurs)) continue;
    const v = valeurs[champ.cle];
    if (champ.obligatoire && estVide(v)) {
      erreurs[champ.cle] = `Le champ « ${champ.libelle} » est obligatoire.`;
    } else if (champ.type === 'date' && !estVide(v)) {
      const r = validerDate(v);
      if (!r.valide) erreurs[champ.cle] = r.erreur!;
    } else if (NUMERIQUES.has(champ.type) && !estNombreValide(v, champ.type)) {
      erreurs[champ.cle] = messageNombreInvalide(champ.libelle, champ.type);
    } else if (NUMERIQUES.has(champ.type) && !estVide(v) && Number(String(v).replace(',', '.')) < 0) {
      erreurs[champ.cle] = `Le champ « ${champ.libelle} » ne peut pas être négatif.`;
    }
  }
  return erreurs;
}
