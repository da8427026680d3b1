// The day's block titles and empty states, shared by the screen and the printed page.
// No-break spaces (U+00A0, which the PDF font has) hold ":" and « » to their words.
export const TEXTES_JOUR = {
  titre: "Aujourd’hui à l’atelier",
  echeances: 'Essayages et livraisons',
  aucuneEcheance: 'Aucun essayage prévu cette semaine.',
  conseilEcheance: "Renseignez la «\u00a0Date essayage / livraison\u00a0» de vos commandes\u00a0: celles des 7 prochains jours et celles en retard s’afficheront ici.",
  recouvrement: 'Reste à recouvrer',
  totalRecouvrement: 'Total des commandes non soldées',
  aucuneDette: 'Aucune somme due\u00a0: toutes les commandes sont soldées.',
  aucuneCommande: 'Aucune commande enregistrée pour le moment.',
  caisse: 'Caisse atelier',
  caisseJour: 'Aujourd’hui',
  caisseMois: 'Ce mois-ci',
  caisseTout: 'Depuis le début',
  aucuneCaisse: 'Aucune opération de caisse. Enregistrez vos encaissements et vos dépenses dans la caisse.',
  stock: 'Stock à racheter',
  aucunStock: "Aucun article à racheter\u00a0: aucun stock n’est au niveau de son «\u00a0Seuil alerte\u00a0».",
} as const;
