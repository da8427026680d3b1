// After an order is saved with a new or larger deposit, the cash book may
// record the money received. Only offered: the user decides.
import type { Valeurs } from '../../core/modules/types';
import { nombre } from '../../core/modules/formules';
import { MODES_PAIEMENT } from '../../core/modules/options-communes';
import type { DemandeOuverture } from './ouverture-demandee';

export const TABLE_COMMANDES = 'commandes_couture';
export const MODULE_CAISSE = 'module5';
export const TYPE_ACOMPTE = 'Acompte / Solde couture';
export const TEXTE_OFFRE = 'Enregistrer cet encaissement dans la caisse';

export interface OffreEncaissement {
  montant: number;
  mode: string;
  numero: string;
  cliente: string;
}

/** The money newly received with this save, or null when the deposit did not grow. */
export function offreEncaissement(avant: Valeurs | null | undefined, apres: Valeurs): OffreEncaissement | null {
  const montant = nombre(apres.montant_verse) - (avant ? nombre(avant.montant_verse) : 0);
  if (!(montant > 0)) return null;
  const mode = typeof apres.mode_paiement === 'string' ? apres.mode_paiement : '';
  return {
    montant,
    mode,
    numero: String(apres.numero_commande ?? '').trim(),
    cliente: String(apres.nom_cliente ?? '').trim(),
  };
}

/** The cash-book form's values for this money: the rest of the form keeps its usual defaults. */
export function demandeEncaissement(o: OffreEncaissement): DemandeOuverture {
  const libelle = [`Acompte commande ${o.numero}`.trim(), o.cliente].filter(Boolean).join(' — ');
  const valeurs: Valeurs = {
    type_operation: TYPE_ACOMPTE,
    libelle_operation: libelle,
    montant_entree: o.montant,
    montant_sortie: 0,
  };
  if ((MODES_PAIEMENT as readonly string[]).includes(o.mode)) valeurs.mode_paiement = o.mode;
  return { moduleId: MODULE_CAISSE, type: 'nouveau', valeurs };
}
