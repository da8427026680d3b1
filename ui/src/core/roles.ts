// Roles and the rights they open. Derived on every use, never stored, so a
// role change takes effect at once.

export const MESSAGE_DROIT_PARAMETRES = 'Seul le Propriétaire peut modifier les paramètres de la structure.';
export const MESSAGE_DROIT_ECRITURE = 'Votre rôle ne permet pas d’ajouter ou de supprimer des fiches.';

export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface Droits {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

const TABLE: Record<Role, { libelle: string; droits: Droits }> = {
  proprietaire: {
    libelle: 'Propriétaire',
    droits: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true },
  },
  gestionnaire: {
    libelle: 'Gestionnaire',
    droits: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: true },
  },
  operateur: {
    libelle: 'Opérateur',
    droits: { peutEcrire: true, peutSupprimer: false, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false },
  },
  lecteur: {
    libelle: 'Lecteur',
    droits: { peutEcrire: false, peutSupprimer: false, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false },
  },
};

/** Any unknown or missing role reads as the most restricted one. */
export function normaliserRole(role: unknown): Role {
  return typeof role === 'string' && Object.hasOwn(TABLE, role) ? (role as Role) : 'lecteur';
}

export function droitsDuRole(role: unknown): Droits {
  return { ...TABLE[normaliserRole(role)].droits };
}

export function libelleRole(role: unknown): string {
  return TABLE[normaliserRole(role)].libelle;
}
