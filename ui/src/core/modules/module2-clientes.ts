import type { DefinitionModule } from './types';
import { compteStatut, compteTout, numeroAuto } from './formules';

export const module2: DefinitionModule = {
  id: 'module2',
  nom: 'Fiches clientes, carnets de mesures femmes et enfants',
  nomCourt: 'Clientes & Mesures',
  icone: 'document',
  table: 'clientes_mesures',
  objetCentral: 'Fiche cliente & mesures',
  champs: [
    { cle: 'code_cliente', libelle: 'Code fiche', type: 'texte', obligatoire: true, court: true, auto: numeroAuto('CLI') },
    { cle: 'nom_cliente', libelle: 'Nom cliente / Enfant', type: 'texte', obligatoire: true, court: false },
    {
      cle: 'categorie_cliente', libelle: 'Profil', type: 'select', obligatoire: true, court: true,
      options: ['Dame — Sur mesure', 'Jeune fille / Étudiante', 'Enfant (Fille / Garçon)', 'Famille / Groupe cérémonie'],
    },
    { cle: 'telephone', libelle: 'Téléphone / WhatsApp', type: 'texte', obligatoire: true, court: true },
    // Three measurements kept together as free text.
    { cle: 'tour_poitrine_taille', libelle: 'Poitrine / Taille / Bassin (cm)', type: 'texte', obligatoire: true, court: true },
    { cle: 'epaule_manche_long', libelle: 'Épaules / Manches / Longueur (cm)', type: 'texte', obligatoire: true, court: true },
    {
      cle: 'statut', libelle: 'Fidélité', type: 'statut', obligatoire: true, court: true,
      options: ['Cliente fidèle VIP', 'Active', 'Nouvelle cliente', 'À rappeler essayage'],
    },
    { cle: 'observations', libelle: 'Coupes préférées & ajustements', type: 'textarea', obligatoire: false, court: false },
  ],
  colonnes: ['code_cliente', 'nom_cliente', 'categorie_cliente', 'telephone', 'tour_poitrine_taille', 'epaule_manche_long'],
  triDefaut: { colonne: 'nom_cliente', sens: 'asc' },
  indicateurs: [
    { libelle: 'Clientes & Mesures (Cliente fidèle VIP)', formule: compteStatut('Cliente fidèle VIP') },
    { libelle: 'Total clientes & mesures', formule: compteTout },
  ],
  documents: [
    { id: 'carnet-mesures-clientes-a4', nom: 'Carnet officiel des mesures clientes femmes et enfants A4', format: 'A4', signable: true },
  ],
  parametres: [],
  exemples: [
    {
      code_cliente: 'CLI-VST-001', nom_cliente: 'Mme Cliente Alpha', categorie_cliente: 'Dame — Sur mesure',
      telephone: '+242 00 000 00 01', tour_poitrine_taille: 'P:98 / T:80 / B:108', epaule_manche_long: 'Ep:40 / M:28 / L:142',
      statut: 'Cliente fidèle VIP',
      observations: 'Aime les encolures bateau, doublure coton respirant et pinces bien cintrées.',
    },
    {
      code_cliente: 'CLI-VST-002', nom_cliente: 'Enfant Bêta (8 ans — Enfant)', categorie_cliente: 'Enfant (Fille / Garçon)',
      telephone: '+242 00 000 00 02', tour_poitrine_taille: 'P:66 / T:58 / B:70', epaule_manche_long: 'Ep:30 / M:16 / L:74',
      statut: 'Active',
      observations: "Prévoir 2 cm d'aisance aux emmanchures et ourlet généreux pour la croissance.",
    },
    {
      code_cliente: 'CLI-VST-003', nom_cliente: 'Mme Cliente Gamma', categorie_cliente: 'Dame — Sur mesure',
      telephone: '+242 00 000 00 03', tour_poitrine_taille: 'P:92 / T:74 / B:102', epaule_manche_long: 'Ep:38 / M:58 / L:104',
      statut: 'Cliente fidèle VIP',
      observations: 'Commande 2 tenues de bureau chaque trimestre ; préfère les tissus wax et lin.',
    },
  ],
};
