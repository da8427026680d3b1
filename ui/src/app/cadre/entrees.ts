// Entries of the administration sections, shared by both drawers and the side
// bar so the role rules are written once.
import type { Droits } from '../../core/roles';
import type { IdEcran } from '../controleur/ecrans';
import type { NomIcone } from '../../ui/icone';

export interface EntreeEcran {
  ecran: IdEcran;
  libelle: string;
  icone: NomIcone;
}

type Libelles = Partial<Record<IdEcran, string>>;

const ICONES: Record<IdEcran, NomIcone> = {
  accueil: 'accueil',
  module: 'liste',
  parametres: 'parametres',
  equipe: 'equipe',
  journal: 'journal',
  formation: 'formation',
  aide: 'aide',
  apropos: 'info',
};

/** The given screens in order, keeping only what the role and the mode allow. */
export function entreesAutorisees(libelles: Libelles, droits: Droits, secondaire: boolean): EntreeEcran[] {
  const visible: Partial<Record<IdEcran, boolean>> = {
    parametres: droits.peutGererParametres && !secondaire,
    equipe: droits.peutGererEquipe && !secondaire,
    journal: droits.peutVoirAudit && !secondaire,
  };
  return (Object.entries(libelles) as [IdEcran, string][])
    .filter(([ecran]) => visible[ecran] ?? true)
    .map(([ecran, libelle]) => ({ ecran, libelle, icone: ICONES[ecran] }));
}

export const ADMIN_MENU_PRINCIPAL: Libelles = {
  parametres: 'Paramètres',
  equipe: 'Équipe & Wi-Fi',
  journal: 'Journal SHA-256',
  formation: 'Formation',
  aide: 'Aide interactive',
  apropos: 'À propos',
};

export const ADMIN_MENU_PLUS: Libelles = {
  accueil: 'Tableau de bord',
  parametres: 'Paramètres',
  equipe: 'Équipe & Wi-Fi',
  journal: 'Audit SHA-256',
  formation: 'Formation',
  aide: 'Aide',
  apropos: 'À propos',
};

export const OUTILS_BARRE_LATERALE: Libelles = {
  equipe: 'Équipe',
  journal: 'Audit',
  formation: 'Formation',
  aide: 'Aide',
  apropos: 'À propos',
};
