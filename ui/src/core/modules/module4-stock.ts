import type { DefinitionModule } from './types';
import { compteStatut, compteTout, nombre, numeroAuto, sommeHorsAnnulees } from './formules';

export const module4: DefinitionModule = {
  id: 'module4',
  nom: 'Stocks tissus, fils, fermetures et matériel mercerie',
  nomCourt: 'Stocks & Mercerie',
  icone: 'inventaire',
  table: 'stock_mercerie',
  objetCentral: 'Article mercerie',
  champs: [
    { cle: 'code_article', libelle: 'Code article', type: 'texte', obligatoire: true, court: true, auto: numeroAuto('ART') },
    { cle: 'designation', libelle: 'Tissu / Fourniture mercerie', type: 'texte', obligatoire: true, court: false },
    {
      cle: 'categorie', libelle: 'Famille', type: 'select', obligatoire: true, court: true,
      options: [
        'Pagnes Wax & Bazins',
        'Dentelle, Guipure & Doublure',
        'Fils, Aiguilles & Canettes',
        'Fermetures, Boutons & Perles',
        'Thermocollant & Élastiques',
      ],
    },
    { cle: 'stock_actuel', libelle: 'Quantité / Mètres', type: 'decimal', obligatoire: true, court: true },
    // Stored and shown only; nothing compares it with the stock.
    { cle: 'seuil_alerte', libelle: 'Seuil alerte', type: 'decimal', obligatoire: true, court: true },
    { cle: 'prix_unitaire', libelle: 'Prix achat unitaire', type: 'montant', obligatoire: true, court: true },
    {
      // Quantity in stock at its purchase price, so the stock value card adds up.
      cle: 'valeur_stock', libelle: 'Valeur stock', type: 'calcule', obligatoire: false, court: true,
      calcule: (v) => nombre(v.stock_actuel) * nombre(v.prix_unitaire),
    },
    {
      cle: 'statut', libelle: 'Disponibilité', type: 'statut', obligatoire: true, court: true,
      options: ['Disponible', 'Stock bas à racheter', 'Rupture', 'Réservé commande'],
    },
    { cle: 'observations', libelle: 'Coloris & fournisseur marché', type: 'textarea', obligatoire: false, court: false },
  ],
  colonnes: ['code_article', 'designation', 'categorie', 'stock_actuel', 'prix_unitaire', 'valeur_stock'],
  triDefaut: { colonne: 'designation', sens: 'asc' },
  indicateurs: [
    { libelle: 'Valeur totale du stock', formule: sommeHorsAnnulees('valeur_stock'), estMontant: true },
    { libelle: 'Stocks & Mercerie (Disponible)', formule: compteStatut('Disponible') },
    { libelle: 'Total stocks & mercerie', formule: compteTout },
  ],
  documents: [
    {
      id: 'inventaire-mercerie-a4',
      nom: 'Inventaire officiel des tissus et fournitures de mercerie A4',
      format: 'A4',
      signable: true,
    },
  ],
  parametres: [],
  exemples: [
    {
      code_article: 'MRC-VST-001', designation: 'Doublure Popeline Coton Blanc & Beige (rouleau au mètre)',
      categorie: 'Dentelle, Guipure & Doublure', stock_actuel: 24, seuil_alerte: 8, prix_unitaire: 1000, statut: 'Disponible',
      observations: 'Achetée au marché Total ; indispensable pour les robes dames et enfants.',
    },
    {
      code_article: 'MRC-VST-002', designation: 'Fermetures Invisibles 50 cm (assortiment coloris)',
      categorie: 'Fermetures, Boutons & Perles', stock_actuel: 6, seuil_alerte: 10, prix_unitaire: 500,
      statut: 'Stock bas à racheter',
      observations: 'Compléter noir, bleu roi, bordeaux et moutarde avant les fêtes.',
    },
    {
      code_article: 'MRC-VST-003', designation: 'Cônes Fil à Coudre Polyester Haute Résistance (lot)',
      categorie: 'Fils, Aiguilles & Canettes', stock_actuel: 18, seuil_alerte: 6, prix_unitaire: 750, statut: 'Disponible',
      observations: 'Compatibles machine industrielle et surjeteuse 4 fils.',
    },
  ],
};
