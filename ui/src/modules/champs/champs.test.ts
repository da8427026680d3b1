import { describe, expect, it } from 'vitest';
import {
  isoVersDate, masquerDate, positionApresMasque, segmentDate, validerDate, validerDateSaisie, MESSAGE_ANNEE, MESSAGE_DATE_OBLIGATOIRE,
  MESSAGE_FORMAT_DATE, MESSAGE_JOUR, MESSAGE_MOIS,
} from './dates';
import { afficherNombreSaisi, lireNombreSaisi } from './nombres';
import { largeurLibelleEm, presentationChamp } from './presentation';
import { colonnesTelephone, placementsChamps, repartitionPourcentages } from './disposition';
import { MODULES } from '../../core/modules/liste-modules';
import type { DefinitionChamp } from '../../core/modules/types';

describe('dates', () => {
  it.each([
    ['31/12/2026', undefined],
    ['29/02/2028', undefined],
    ['29/02/2027', "La date 29/02/2027 n'existe pas dans le calendrier."],
    [' 31/04/2026 ', "La date 31/04/2026 n'existe pas dans le calendrier."],
    ['00/01/2026', "La date 00/01/2026 n'existe pas dans le calendrier."],
    ['01/13/2026', MESSAGE_MOIS],
    ['01/01/1899', MESSAGE_ANNEE],
    ['01/01/2101', MESSAGE_ANNEE],
    ['1/1/2026', MESSAGE_FORMAT_DATE],
    ['2026-11-20', MESSAGE_FORMAT_DATE],
  ])('validerDate(%j) → %s', (texte, erreur) => {
    const r = validerDate(texte);
    expect(r.erreur).toBe(erreur);
    expect(r.valide).toBe(erreur === undefined);
  });

  it('gives the ISO form of a valid date', () => {
    expect(validerDate('20/11/2026').iso).toBe('2026-11-20');
  });

  it.each([
    ['', true, MESSAGE_DATE_OBLIGATOIRE],
    ['  ', false, undefined],
    ['3', true, undefined],
    ['32', true, MESSAGE_JOUR],
    ['00', true, MESSAGE_JOUR],
    ['31/1', true, undefined],
    ['31/13', true, MESSAGE_MOIS],
    ['31/04/202', true, undefined],
    ['31/04/2026', true, "La date 31/04/2026 n'existe pas dans le calendrier."],
  ])('validerDateSaisie(%j, %s) → %s', (texte, obligatoire, erreur) => {
    expect(validerDateSaisie(texte, obligatoire).erreur).toBe(erreur);
  });

  it.each([
    ['3', '3'],
    ['311', '31/1'],
    ['3112', '31/12'],
    ['31122', '31/12/2'],
    ['31122026', '31/12/2026'],
    ['311220261', '31/12/2026'],
    ['31/12/2026', '31/12/2026'],
    ['3a1-12', '31/12'],
    ['2026-11-20', '20/11/2026'],
    ['2026-11-20T10:00:00Z', '20/11/2026'],
  ])('masquerDate(%j) → %j', (texte, attendu) => {
    expect(masquerDate(texte)).toBe(attendu);
  });

  // Typed text, caret in it, masked result → where the caret goes.
  it.each([
    ['15/0/2026', 4, '15/02/026', 4], // "0" typed over a selected month
    ['15/072/026', 5, '15/07/2026', 5], // then "7": the date is whole again
    ['1', 1, '1', 1],
    ['12/3', 4, '12/3', 4],
    ['2026-11-20', 10, '20/11/2026', 10],
    ['/15', 1, '15', 0],
  ])('positionApresMasque(%j, %i)', (tape, position, masque, attendu) => {
    expect(positionApresMasque(tape, position, masque)).toBe(attendu);
  });

  it('turns ISO dates around and leaves other text alone', () => {
    expect(isoVersDate('2026-11-20')).toBe('20/11/2026');
    expect(isoVersDate('20/11/2026')).toBe('20/11/2026');
    expect(isoVersDate('hier')).toBe('hier');
  });

  it('selects the segment under the cursor', () => {
    expect([0, 2, 3, 5, 6, 10].map(segmentDate)).toEqual([[0, 2], [0, 2], [3, 5], [3, 5], [6, 10], [6, 10]]);
  });
});

describe('number entry', () => {
  it.each([
    ['12 500', false, 12500],
    ['12\u202f500', false, 12500],
    ['12,5', true, 12.5],
    ['2.5', true, 2.5],
    [' 1 250,75 ', true, 1250.75],
    [',5', true, 0.5],
    ['2,', true, 2],
    ['-300', false, -300],
    ['', false, ''],
    // Whatever is no number of the kind stays as typed, for the form to refuse by name.
    ['12,5', false, '12,5'],
    ['1.5', false, '1.5'],
    ['2,5,1', true, '2,5,1'],
    ['-', false, '-'],
    ['-.', true, '-.'],
    ['abc', false, 'abc'],
    ['12 m', true, '12 m'],
    ['1-2', false, '1-2'],
  ])('lireNombreSaisi(%j, decimal=%s) → %j', (texte, decimal, attendu) => {
    expect(lireNombreSaisi(texte, decimal)).toBe(attendu);
  });

  it.each([
    [12500, 'montant', true, '12500'],
    [12500, 'montant', false, '12 500'],
    [-1234567, 'entier', false, '-1 234 567'],
    [1234.56789, 'decimal', false, '1 234,5679'],
    [2.5, 'decimal', true, '2,5'],
    ['2,5', 'entier', true, '2,5'],
    ['', 'montant', false, ''],
    ['n/a', 'montant', false, 'n/a'],
  ])('afficherNombreSaisi(%j, %s, focus=%s) → %j', (valeur, type, focus, attendu) => {
    expect(afficherNombreSaisi(valeur, type, focus)).toBe(attendu);
  });
});

// Label, row, share on wide screens and phone column of every workshop field.
const DISPOSITION: Record<string, Array<[string, string, number, number, 'full' | 'half']>> = {
  module1: [
    ['numero_commande', 'N° commande', 1, 20, 'full'],
    ['date_commande', 'Date dépôt tissu', 1, 20, 'full'],
    ['date_livraison', 'Date essayage / livraison', 1, 20, 'full'],
    ['nom_cliente', 'Cliente / Enfant', 1, 40, 'full'],
    ['type_tenue', 'Modèle / Tenue', 2, 25, 'full'],
    ['tissu_fourni', 'Origine tissu', 2, 38, 'full'],
    ['quantite', 'Nb tenues', 2, 12, 'full'],
    ['prix_unitaire', 'Prix façon / tenue (FCFA)', 2, 25, 'full'],
    ['montant_total', 'Total commande (FCFA)', 3, 34, 'full'],
    ['montant_verse', 'Acompte versé (FCFA)', 3, 33, 'full'],
    ['reste_a_payer', 'Reste à payer (FCFA)', 3, 33, 'full'],
    ['mode_paiement', 'Paiement', 4, 50, 'full'],
    ['statut', 'Avancement atelier', 4, 50, 'full'],
    ['observations', 'Détails modèle', 5, 100, 'full'],
  ],
  module2: [
    ['code_cliente', 'Code fiche', 1, 22, 'full'],
    ['nom_cliente', 'Nom cliente / Enfant', 1, 45, 'full'],
    ['categorie_cliente', 'Profil', 1, 33, 'full'],
    ['telephone', 'Téléphone / WhatsApp', 2, 25, 'full'],
    ['tour_poitrine_taille', 'Poitrine / Taille / Bassin', 2, 25, 'full'],
    ['epaule_manche_long', 'Épaules / Manches', 2, 25, 'full'],
    ['statut', 'Fidélité', 2, 25, 'full'],
    ['observations', 'Coupes préférées', 3, 100, 'full'],
  ],
  module3: [
    ['code_modele', 'Code modèle', 1, 22, 'full'],
    ['designation', 'Nom du modèle / Création', 1, 45, 'full'],
    ['categorie', 'Catégorie', 1, 33, 'full'],
    ['cout_revient', 'Coût doublure & mercerie (FCFA)', 2, 34, 'full'],
    ['prix_unitaire', 'Tarif façon facturé (FCFA)', 2, 33, 'full'],
    ['marge_unitaire', 'Marge nette atelier', 2, 33, 'full'],
    ['delai_jours', 'Délai moyen', 3, 33, 'half'],
    ['statut', 'Statut modèle', 3, 67, 'half'],
    ['observations', 'Métrage tissu & conseils', 4, 100, 'full'],
  ],
  module4: [
    ['code_article', 'Code article', 1, 20, 'full'],
    ['designation', 'Tissu / Fourniture', 1, 40, 'full'],
    ['categorie', 'Famille', 1, 30, 'full'],
    ['stock_actuel', 'Quantité / Mètres', 1, 10, 'full'],
    ['seuil_alerte', 'Seuil alerte', 2, 14, 'full'],
    ['prix_unitaire', 'Prix achat unitaire (FCFA)', 2, 29, 'full'],
    ['valeur_stock', 'Valeur stock', 2, 29, 'half'],
    ['statut', 'Disponibilité', 2, 28, 'half'],
    ['observations', 'Coloris & fournisseur', 3, 100, 'full'],
  ],
  module5: [
    ['numero_piece', 'N° pièce caisse', 1, 29, 'half'],
    ['date_operation', 'Date opération', 1, 28, 'half'],
    ['type_operation', 'Type opération', 1, 43, 'full'],
    ['libelle_operation', 'Motif & cliente', 2, 50, 'full'],
    ['mode_paiement', 'Mode paiement', 2, 25, 'full'],
    ['montant_entree', 'Entrée caisse (FCFA)', 2, 25, 'full'],
    ['montant_sortie', 'Sortie / Dépense (FCFA)', 3, 50, 'full'],
    ['statut', 'Validation', 3, 50, 'full'],
    ['observations', 'Réf. reçu / détail', 4, 100, 'full'],
  ],
};

describe('form layout of the five modules', () => {
  it.each(MODULES.map((m) => [m.id, m] as const))('%s', (id, module) => {
    const placements = placementsChamps(module.champs);
    const telephone = colonnesTelephone(module.champs);
    const obtenu = module.champs.map((c, i) => [
      c.cle,
      presentationChamp(c).label,
      placements[i].ligneIndex + 1,
      placements[i].pourcentage,
      telephone[i],
    ]);
    expect(obtenu).toEqual(DISPOSITION[id]);
  });

  it('writes the organisation currency and puts bracketed units in the hint', () => {
    const m2 = MODULES[1].champs;
    const m3 = MODULES[2].champs;
    expect(presentationChamp(MODULES[0].champs[7], 'CDF').label).toBe('Prix façon / tenue (CDF)');
    expect(presentationChamp(m2.find((c) => c.cle === 'tour_poitrine_taille')!).hint).toBe('Cm');
    expect(presentationChamp(m2.find((c) => c.cle === 'epaule_manche_long')!).hint).toBe('Cm');
    const delai = presentationChamp(m3.find((c) => c.cle === 'delai_jours')!);
    expect(delai.hint).toBe('J');
    expect(delai.tooltip).toBe('Délai moyen (j) — J');
    expect(delai.placeholder).toBe('Ex. 1');
    const tel = presentationChamp(m2.find((c) => c.cle === 'telephone')!, 'FCFA', 'SN');
    expect(tel.placeholder).toBe('Ex. +221 77 123 45 67');
  });
});

describe('label rewrites', () => {
  const champ = (libelle: string, extra: Partial<DefinitionChamp> = {}): DefinitionChamp => ({
    cle: 'x', libelle, type: 'texte', obligatoire: false, court: false, ...extra,
  });
  it.each([
    ['Numéro de la facture', 'N° facture'],
    ["Numero d'ordre", 'N° ordre'],
    ['Montant total des frais', 'Total des frais'],
    ['Cotisation annuelle de la mutuelle', 'Cotisation annuelle'],
    ['Montant restant à verser', 'Reste à verser'],
    ['Nombre total de places', 'Nb places'],
    ['Quantité totale livrée', 'Qté livrée'],
    ['Référence du dossier', 'Réf. dossier'],
    ["Date d'expiration de la carte", 'Fin carte'],
    ['Date prévue de retour', 'Date retour'],
    ['Solde constaté', 'Solde'],
    ['Charges déductibles admises', 'Charges déductibles'],
    ['Adresse, ville et quartier de résidence', 'Adresse'],
    ['Numéro de téléphone', 'Téléphone'],
    ['Informations complémentaires', 'Observations'],
    ['superficie du terrain concerné en mètres carrés', 'Superficie du terrain'],
  ])('%j → %j', (libelle, attendu) => {
    expect(presentationChamp(champ(libelle)).label).toBe(attendu);
  });

  it('estimates label widths per character', () => {
    expect(largeurLibelleEm('MW')).toBe(1.84);
    expect(largeurLibelleEm('Éa il/')).toBe(0.68 + 0.56 + 0.32 + 0.32 + 0.32 + 0.42);
  });
});

describe('repartitionPourcentages', () => {
  it.each([
    [[40], [100]],
    [[20, 20, 20, 40], [20, 20, 20, 40]],
    [[20, 30, 10, 20], [25, 38, 12, 25]],
    [[20, 20, 20], [34, 33, 33]],
    [[10, 20], [33, 67]],
    [[10, 20, 20, 20], [14, 29, 29, 28]],
    [[10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10], [10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10]],
  ])('%j → %j', (poids, attendu) => {
    const r = repartitionPourcentages(poids);
    expect(r).toEqual(attendu);
  });
});
