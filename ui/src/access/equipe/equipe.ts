// Team rules without storage or DOM: the creation form's checks, the roles a
// collaborator can get, and what each row of the accounts table shows.
import type { Role } from '../../core/roles';
import { estPinValide, longueurTexte } from '../identifiants';

export type RoleCollaborateur = Exclude<Role, 'proprietaire'>;

/** The roles offered at creation, in the order of the list; the owner role is never offered. */
export const ROLES_COLLABORATEUR: readonly { valeur: RoleCollaborateur; libelle: string }[] = [
  { valeur: 'gestionnaire', libelle: 'Gestionnaire (écriture + suppression + audit)' },
  { valeur: 'operateur', libelle: 'Opérateur (saisie, sans suppression)' },
  { valeur: 'lecteur', libelle: 'Lecteur (consultation seule)' },
];

export const ROLE_PAR_DEFAUT: RoleCollaborateur = 'operateur';
export const NOM_WIFI_PAR_DEFAUT = 'Wi-Fi Équipe';

export const estRoleCollaborateur = (r: unknown): r is RoleCollaborateur =>
  ROLES_COLLABORATEUR.some((x) => x.valeur === r);

export const MESSAGES_EQUIPE = {
  saisieIncomplete:
    "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.",
  identifiantExistant: 'Cet identifiant existe déjà sur cet appareil.',
  roleInvalide: 'Choisissez le rôle du collaborateur\u00a0: Gestionnaire, Opérateur ou Lecteur.',
  droitRefuse: "Seul le Propriétaire peut gérer l’équipe sur l’appareil maître.",
  proprietaireIntouchable: 'Le compte Propriétaire ne peut être ni révoqué ni invité.',
  compteIntrouvable: "Ce compte n’existe plus sur cet appareil. Rouvrez l’écran Équipe.",
  compteRevoque: "Ce compte est révoqué\u00a0: réactivez-le avant de l’inviter.",
  echecCreation:
    "Le collaborateur n’a pas pu être enregistré sur cet appareil\u00a0: rien n’a été créé. Réessayez\u00a0; vos saisies sont conservées.",
  echecInvitation: "La nouvelle invitation n’a pas pu être enregistrée sur cet appareil. Réessayez.",
  echecValidation: "La validation de l’invitation n’a pas pu être enregistrée sur cet appareil. Réessayez.",
  echecActivation: (identifiant: string) =>
    `Le changement d’accès de ${identifiant} n’a pas pu être enregistré sur cet appareil\u00a0: rien n’a changé. Réessayez.`,
  cree: (code: string) => `Collaborateur créé (premier accès protégé). Invitation ${code} valable 15 minutes prête.`,
  reinvite: (nom: string, code: string) => `Nouvelle invitation 15 minutes générée pour ${nom} : code ${code}.`,
  revoque: (identifiant: string) => `Accès de ${identifiant} révoqué immédiatement.`,
  reactive: (identifiant: string) => `Compte ${identifiant} réactivé.`,
  valide: (code: string, nom: string, identifiant: string) =>
    `Invitation ${code} vérifiée et validée pour ${nom} (${identifiant}). Ce collaborateur peut se connecter.`,
} as const;

export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: string;
  telephone: string;
}

/** Identifiers are compared and stored trimmed and in lower case. */
export function normaliserIdentifiant(identifiant: unknown): string {
  return String(identifiant ?? '')
    .trim()
    .toLowerCase();
}

export function identifiantPris(comptes: readonly { identifiant?: unknown }[], identifiant: string): boolean {
  const cherche = normaliserIdentifiant(identifiant);
  return comptes.some((c) => normaliserIdentifiant(c.identifiant) === cherche);
}

/** The first refusal of the creation form, or null when it may go on to hashing. */
export function verifierSaisie(saisie: SaisieCollaborateur, comptes: readonly { identifiant?: unknown }[]): string | null {
  if (
    !saisie.nomComplet.trim() ||
    !saisie.identifiant.trim() ||
    longueurTexte(saisie.motDePasse) < 6 ||
    !estPinValide(saisie.pin)
  ) {
    return MESSAGES_EQUIPE.saisieIncomplete;
  }
  if (identifiantPris(comptes, saisie.identifiant)) return MESSAGES_EQUIPE.identifiantExistant;
  // The form only offers these three; anything else would hand out the owner's rights or none.
  if (!estRoleCollaborateur(saisie.role)) return MESSAGES_EQUIPE.roleInvalide;
  return null;
}

// ---- accounts table ----------------------------------------------------------

export type Ton = 'vert' | 'orange' | 'rouge';
export interface Badge {
  texte: string;
  ton: Ton;
}

export type ActionCompte = 'inviter' | 'revoquer' | 'reactiver';

export interface LigneCompte {
  maitre: boolean;
  /** null for the owner, who has no first access (the cell reads "—"). */
  premierAcces: Badge | null;
  statut: Badge;
  actions: ActionCompte[];
}

export function ligneCompte(compte: { role?: unknown; actif?: unknown; premier_acces?: unknown }): LigneCompte {
  const maitre = compte.role === 'proprietaire';
  const actif = compte.actif !== false;
  return {
    maitre,
    premierAcces: maitre
      ? null
      : compte.premier_acces === true
        ? { texte: 'À personnaliser', ton: 'orange' }
        : { texte: 'Personnalisé', ton: 'vert' },
    statut: actif ? { texte: 'Actif', ton: 'vert' } : { texte: 'Révoqué', ton: 'rouge' },
    actions: maitre ? [] : actif ? ['inviter', 'revoquer'] : ['reactiver'],
  };
}
