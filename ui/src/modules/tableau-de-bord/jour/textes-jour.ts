// The day's block titles and empty states, shared by the screen and the printed page.
export const TEXTES_JOUR = {
  titre: "Aujourd'hui à l'atelier",
  echeances: 'Essayages et livraisons',
  aucuneEcheance: 'Aucun essayage prévu cette semaine.',
  conseilEcheance: "Renseignez la « Date essayage / livraison » de vos commandes : celles des 7 prochains jours et celles en retard s'afficheront ici.",
  recouvrement: 'Reste à recouvrer',
  totalRecouvrement: 'Total des commandes non soldées',
  aucuneDette: 'Aucune somme due : toutes les commandes sont soldées.',
  caisse: 'Caisse atelier',
  caisseJour: "Aujourd'hui",
  caisseMois: 'Ce mois-ci',
  caisseTout: 'Depuis le début',
  aucuneCaisse: 'Aucune opération de caisse. Enregistrez vos encaissements et vos dépenses dans la caisse.',
  stock: 'Stock à racheter',
  aucunStock: "Aucun article à racheter : aucun stock n'est au niveau de son « Seuil alerte ».",
} as const;
