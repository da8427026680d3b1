import type { DefinitionModule } from './types';
import { aujourdhui, compteStatut, compteTout, numeroAuto, sommeHorsAnnulees } from './formules';
import { MODES_PAIEMENT } from './options-communes';

export const module5: DefinitionModule = {
  id: 'module5',
  nom: 'Caisse atelier, achats mercerie et bénéfice net',
  nomCourt: 'Caisse & Résultat',
  icone: 'banque',
  table: 'caisse_couture',
  objetCentral: 'Opération caisse',
  champs: [
    { cle: 'numero_piece', libelle: 'N° pièce caisse', type: 'texte', obligatoire: true, court: true, auto: numeroAuto('CAI') },
    { cle: 'date_operation', libelle: 'Date opération', type: 'date', obligatoire: true, court: true, auto: aujourdhui },
    {
      cle: 'type_operation', libelle: 'Type opération', type: 'select', obligatoire: true, court: true,
      options: [
        'Acompte / Solde couture',
        'Retouche / Vente prêt-à-porter',
        'Achat mercerie, fils & doublure',
        'Entretien machine & aiguilles',
        'Électricité, loyer & transport',
        'Épargne / Tontine atelier',
      ],
    },
    { cle: 'libelle_operation', libelle: 'Motif & cliente', type: 'texte', obligatoire: true, court: false },
    { cle: 'mode_paiement', libelle: 'Mode paiement', type: 'select', obligatoire: true, court: true, options: MODES_PAIEMENT },
    { cle: 'montant_entree', libelle: 'Entrée caisse', type: 'montant', obligatoire: true, court: true },
    { cle: 'montant_sortie', libelle: 'Sortie / Dépense', type: 'montant', obligatoire: true, court: true },
    {
      cle: 'statut', libelle: 'Validation', type: 'statut', obligatoire: true, court: true,
      options: ['Validé', 'À pointer', 'Justificatif en attente'],
    },
    { cle: 'observations', libelle: 'Référence reçu / détail', type: 'textarea', obligatoire: false, court: false },
  ],
  colonnes: ['numero_piece', 'date_operation', 'type_operation', 'libelle_operation', 'mode_paiement', 'montant_entree'],
  triDefaut: { colonne: 'date_operation', sens: 'desc' },
  indicateurs: [
    { libelle: 'Total entrée caisse', formule: sommeHorsAnnulees('montant_entree'), estMontant: true },
    { libelle: 'Caisse & Résultat (Validé)', formule: compteStatut('Validé') },
    { libelle: 'Total caisse & résultat', formule: compteTout },
  ],
  documents: [
    {
      id: 'journal-caisse-couture-a4',
      nom: 'Journal de caisse atelier couture, mercerie et bénéfice net A4',
      format: 'A4',
      signable: true,
    },
  ],
  parametres: [],
  exemples: [
    {
      numero_piece: 'CAI-VST-301', date_operation: '29/11/2026', type_operation: 'Acompte / Solde couture',
      libelle_operation: 'Solde ensemble jupe-haut Mme Gamma + acompte robe Mme Alpha', mode_paiement: 'MTN Mobile Money',
      montant_entree: 33000, montant_sortie: 0, statut: 'Validé',
      observations: 'Encaissements reliés aux bons CMD-VST-001 et CMD-VST-003.',
    },
    {
      numero_piece: 'CAI-VST-302', date_operation: '29/11/2026', type_operation: 'Achat mercerie, fils & doublure',
      libelle_operation: 'Approvisionnement doublure coton, fermetures invisibles & perles dorées', mode_paiement: 'Espèces',
      montant_entree: 0, montant_sortie: 11500, statut: 'Validé',
      observations: 'Achat grossiste mercerie centre-ville pour les commandes de la semaine.',
    },
    {
      numero_piece: 'CAI-VST-303', date_operation: '28/11/2026', type_operation: 'Entretien machine & aiguilles',
      libelle_operation: 'Huile machine blanche + pochette aiguilles n° 90/100 + révision surjeteuse', mode_paiement: 'Espèces',
      montant_entree: 0, montant_sortie: 6000, statut: 'Validé',
      observations: 'Entretien mensuel assurant des coutures nettes sans saut de point.',
    },
  ],
};
