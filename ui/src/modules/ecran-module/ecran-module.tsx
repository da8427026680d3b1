// Generic screen of one workshop module: list, form and record sheet.
import type { DefinitionModule } from '../types';
import type { Role } from '../../core/roles';
import type { Structure } from '../../core/structure';

export type SousVue = 'liste' | 'formulaire' | 'fiche';

export interface ProprietesEcranModule {
  module: DefinitionModule;
  utilisateur: string;
  role: Role;
  devise: string;
  structure: Structure;
  formation: boolean;
  onSale: (sale: boolean) => void;
  onSousVue: (v: SousVue) => void;
  onFormation: () => void;
  onDonneesChangees: () => void;
}

export function EcranModule({ module }: ProprietesEcranModule) {
  return (
    <section className="ecran-module" aria-label={module.nom}>
      <h1>{module.nom}</h1>
      <p>Chargement des données locales...</p>
    </section>
  );
}
