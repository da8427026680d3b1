import type { DefinitionModule } from './types';
import { compteStatut, compteTout, nombre, numeroAuto, sommeHorsAnnulees } from './formules';

export const module3: DefinitionModule = {
  id: 'module3',
  nom: 'Catalogue modèles, tarifs couture et marges atelier',
  nomCourt: 'Modèles & Tarifs',
  icone: 'inventaire',
  table: 'catalogue_modeles',
  objetCentral: 'Modèle couture',
  champs: [
    { cle: 'code_modele', libelle: 'Code modèle', type: 'texte', obligatoire: true, court: true, auto: numeroAuto('CAT') },
    { cle: 'designation', libelle: 'Nom du modèle / Création', type: 'texte', obligatoire: true, court: false },
    {
      cle: 'categorie', libelle: 'Catégorie', type: 'select', obligatoire: true, court: true,
      options: [
        'Robes pagne & soirée',
        'Ensembles deux-pièces',
        'Tenues enfants & fête',
        'Tenues bureau & chemisiers',
        'Retouches & transformations',
      ],
    },
    { cle: 'cout_revient', libelle: 'Coût doublure & mercerie', type: 'montant', obligatoire: true, court: true },
    { cle: 'prix_unitaire', libelle: 'Tarif façon facturé', type: 'montant', obligatoire: true, court: true },
    {
      // Price charged minus cost; a loss stays visible as a negative margin.
      cle: 'marge_unitaire', libelle: 'Marge nette atelier', type: 'calcule', obligatoire: false, court: true,
      calcule: (v) => nombre(v.prix_unitaire) - nombre(v.cout_revient),
    },
    { cle: 'delai_jours', libelle: 'Délai moyen (j)', type: 'entier', obligatoire: true, court: true },
    {
      cle: 'statut', libelle: 'Statut modèle', type: 'statut', obligatoire: true, court: true,
      options: ['Modèle vedette', 'Actif', 'Sur commande spéciale', 'Saisonnier'],
    },
    { cle: 'observations', libelle: 'Métrage tissu & conseils', type: 'textarea', obligatoire: false, court: false },
  ],
  colonnes: ['code_modele', 'designation', 'categorie', 'cout_revient', 'prix_unitaire', 'marge_unitaire'],
  triDefaut: { colonne: 'code_modele', sens: 'asc' },
  indicateurs: [
    { libelle: 'Total coût doublure & mercerie', formule: sommeHorsAnnulees('cout_revient'), estMontant: true },
    { libelle: 'Modèles & Tarifs (Modèle vedette)', formule: compteStatut('Modèle vedette') },
    { libelle: 'Total modèles & tarifs', formule: compteTout },
  ],
  documents: [
    {
      id: 'catalogue-tarifs-couture-a4',
      nom: 'Catalogue officiel des modèles et grille tarifaire atelier couture A4',
      format: 'A4',
      signable: true,
    },
  ],
  parametres: [],
  exemples: [
    {
      code_modele: 'MOD-VST-001', designation: 'Robe Longue Sirène Pagne Wax + Dentelle Doublée',
      categorie: 'Robes pagne & soirée', cout_revient: 4500, prix_unitaire: 25000, delai_jours: 5, statut: 'Modèle vedette',
      observations: 'Prévoir 4 à 6 yards de pagne + 1 mètre de dentelle coordonnée.',
    },
    {
      code_modele: 'MOD-VST-002', designation: 'Ensemble Dame Jupe Crayon & Haut Péplum',
      categorie: 'Ensembles deux-pièces', cout_revient: 3000, prix_unitaire: 18000, delai_jours: 4, statut: 'Modèle vedette',
      observations: 'Très demandé pour le bureau, les cultes et les cérémonies familiales.',
    },
    {
      code_modele: 'MOD-VST-003', designation: 'Robe Enfant Fête Volants & Bandeau Assorti',
      categorie: 'Tenues enfants & fête', cout_revient: 1800, prix_unitaire: 10000, delai_jours: 2, statut: 'Actif',
      observations: '2 yards suffisent pour enfant 4 à 10 ans ; doublure coton doux incluse.',
    },
  ],
};
