// Registry of the workspace screens: title and the three frame flags.

export type IdEcran = 'accueil' | 'module' | 'parametres' | 'equipe' | 'journal' | 'formation' | 'aide' | 'apropos';

export interface DefinitionEcran {
  titreDefaut: string;
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
}

const ecran = (titreDefaut: string, contexte: boolean, inferieure: boolean, accueil: boolean): DefinitionEcran => ({
  titreDefaut,
  afficherBarreContextuelle: contexte,
  afficherBarreInferieure: inferieure,
  afficherBoutonAccueil: accueil,
});

export const ECRANS: Readonly<Record<IdEcran, DefinitionEcran>> = Object.freeze({
  accueil: ecran('Tableau de bord', false, true, false),
  module: ecran('Module métier', false, true, true),
  parametres: ecran('Paramètres', true, false, true),
  equipe: ecran('Équipe & Wi-Fi local', true, false, true),
  journal: ecran("Journal d'audit SHA-256", true, false, true),
  formation: ecran('Formation hors ligne', true, false, true),
  aide: ecran('Aide interactive', true, false, true),
  apropos: ecran('À propos', true, false, true),
});

export function estIdEcran(v: unknown): v is IdEcran {
  return typeof v === 'string' && Object.hasOwn(ECRANS, v);
}
