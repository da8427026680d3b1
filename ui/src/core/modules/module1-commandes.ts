import type { DefinitionModule, Valeurs } from './types';
import { aujourdhui, compteStatut, compteTout, nombre, numeroAuto, sommeHorsAnnulees } from './formules';
import { MODES_PAIEMENT } from './options-communes';

const totalCommande = (v: Valeurs): number => Math.max(0, nombre(v.quantite) * nombre(v.prix_unitaire));

export const module1: DefinitionModule = {
  id: 'module1',
  nom: 'Commandes tenues sur mesure, essayages et livraisons',
  nomCourt: 'Commandes & Tenues',
  icone: 'document',
  table: 'commandes_couture',
  objetCentral: 'Commande couture',
  champs: [
    { cle: 'numero_commande', libelle: 'N° commande', type: 'texte', obligatoire: true, court: true, auto: numeroAuto('COM') },
    { cle: 'date_commande', libelle: 'Date dépôt tissu', type: 'date', obligatoire: true, court: true, auto: aujourdhui },
    { cle: 'date_livraison', libelle: 'Date essayage / livraison', type: 'date', obligatoire: true, court: true, auto: aujourdhui },
    // Offers the measurement book's clients while typing; any other name stays allowed.
    { cle: 'nom_cliente', libelle: 'Cliente / Enfant', type: 'texte', obligatoire: true, court: false, reference: 'clientes_mesures' },
    {
      cle: 'type_tenue', libelle: 'Modèle / Tenue', type: 'select', obligatoire: true, court: true,
      options: [
        'Robe pagne / Wax',
        'Ensemble jupe & haut',
        'Kaba / Boubou cérémonie',
        'Tenue enfant / Fête',
        'Tailleur dame / Bureau',
        'Retouche / Ajustement',
      ],
    },
    {
      cle: 'tissu_fourni', libelle: 'Origine tissu', type: 'select', obligatoire: true, court: true,
      options: ['Tissu apporté par cliente', "Tissu fourni par l'atelier", 'Pagne mixte + dentelle/guipure'],
    },
    { cle: 'quantite', libelle: 'Nb tenues', type: 'entier', obligatoire: true, court: true },
    { cle: 'prix_unitaire', libelle: 'Prix façon / tenue', type: 'montant', obligatoire: true, court: true },
    { cle: 'montant_total', libelle: 'Total commande', type: 'calcule', obligatoire: false, court: true, calcule: totalCommande },
    { cle: 'montant_verse', libelle: 'Acompte versé', type: 'montant', obligatoire: true, court: true },
    {
      cle: 'reste_a_payer', libelle: 'Reste à payer', type: 'calcule', obligatoire: false, court: true,
      calcule: (v) => Math.max(0, totalCommande(v) - nombre(v.montant_verse)),
    },
    { cle: 'mode_paiement', libelle: 'Paiement', type: 'select', obligatoire: true, court: true, options: MODES_PAIEMENT },
    {
      cle: 'statut', libelle: 'Avancement atelier', type: 'statut', obligatoire: true, court: true,
      options: ['Mesures prises / Coupe', 'En couture', 'Prête pour essayage', 'Livrée & Soldée'],
    },
    { cle: 'observations', libelle: 'Détails modèle, doublure & finitions', type: 'textarea', obligatoire: false, court: false },
  ],
  colonnes: ['numero_commande', 'date_commande', 'date_livraison', 'nom_cliente', 'type_tenue', 'montant_total'],
  triDefaut: { colonne: 'date_livraison', sens: 'asc' },
  indicateurs: [
    { libelle: 'Total total commande', formule: sommeHorsAnnulees('montant_total'), estMontant: true },
    { libelle: 'Reste à recouvrer', formule: sommeHorsAnnulees('reste_a_payer'), estMontant: true },
    { libelle: 'Commandes & Tenues (Mesures prises / Coupe)', formule: compteStatut('Mesures prises / Coupe') },
    { libelle: 'Total commandes & tenues', formule: compteTout },
  ],
  documents: [
    { id: 'bon-commande-couture-a4', nom: "Bon de commande sur mesure et fiche d'essayage couture A4", format: 'A4', signable: true },
  ],
  parametres: [],
  exemples: [
    {
      numero_commande: 'CMD-VST-001', date_commande: '26/11/2026', date_livraison: '04/12/2026',
      nom_cliente: 'Mme Cliente Alpha', type_tenue: 'Robe pagne / Wax', tissu_fourni: 'Pagne mixte + dentelle/guipure',
      quantite: 1, prix_unitaire: 25000, montant_verse: 15000, mode_paiement: 'MTN Mobile Money', statut: 'En couture',
      observations: 'Robe sirène wax hollandais + empiècement dentelle dorée, fermeture invisible dos.',
    },
    {
      numero_commande: 'CMD-VST-002', date_commande: '27/11/2026', date_livraison: '01/12/2026',
      nom_cliente: 'Enfants Bêta (2 robes)', type_tenue: 'Tenue enfant / Fête', tissu_fourni: 'Tissu apporté par cliente',
      quantite: 2, prix_unitaire: 10000, montant_verse: 10000, mode_paiement: 'Espèces', statut: 'Prête pour essayage',
      observations: 'Robes de fête à volants avec nœud ceinture satin rose et bandeaux assortis.',
    },
    {
      numero_commande: 'CMD-VST-003', date_commande: '24/11/2026', date_livraison: '29/11/2026',
      nom_cliente: 'Mme Cliente Gamma', type_tenue: 'Ensemble jupe & haut', tissu_fourni: 'Tissu apporté par cliente',
      quantite: 1, prix_unitaire: 18000, montant_verse: 18000, mode_paiement: 'Airtel Money', statut: 'Livrée & Soldée',
      observations: 'Jupe crayon taille haute doublée + haut péplum manches bouffantes ; très satisfaite.',
    },
  ],
};
