import { describe, expect, it } from 'vitest';
import {
  echeancesCommandes, lireDate, positionCaisse, resteARecouvrer, stockARacheter, texteEcart,
} from './selection-jour';

const commande = (numero: string, date: unknown, extra: Record<string, unknown> = {}) => ({
  id: numero, numero_commande: numero, nom_cliente: `Cliente ${numero}`, type_tenue: 'Robe pagne / Wax',
  date_livraison: date, statut: 'En couture', reste_a_payer: 1000, est_exemple: false, est_formation: false, ...extra,
});

describe('échéances des commandes', () => {
  // Local noon: the test's time zone never moves the day.
  const cas: [string, Date, unknown, Record<string, unknown>, string | null, number?][] = [
    ["aujourd'hui", new Date(2026, 10, 29, 12), '29/11/2026', {}, 'aujourdhui', 0],
    ['demain, par-dessus la fin du mois', new Date(2026, 10, 30, 12), '01/12/2026', {}, 'semaine', 1],
    ['dans 7 jours, par-dessus la fin d’année', new Date(2026, 11, 28, 12), '04/01/2027', {}, 'semaine', 7],
    ['dans 8 jours : pas encore', new Date(2026, 11, 28, 12), '05/01/2027', {}, null],
    ['hier, fin d’année passée', new Date(2027, 0, 1, 12), '31/12/2026', {}, 'retard', -1],
    ['en retard de longue date', new Date(2027, 0, 1, 12), '01/01/2026', {}, 'retard', -365],
    ['29 février d’une année bissextile', new Date(2028, 1, 28, 12), '29/02/2028', {}, 'semaine', 1],
    ['date inexistante', new Date(2026, 10, 29, 12), '31/11/2026', {}, null],
    ['date absente', new Date(2026, 10, 29, 12), undefined, {}, null],
    ['livrée et soldée, même en retard', new Date(2026, 10, 29, 12), '01/11/2026', { statut: 'Livrée & Soldée' }, null],
    ['livrée et soldée aujourd’hui', new Date(2026, 10, 29, 12), '29/11/2026', { statut: 'Livrée & Soldée' }, null],
    ['annulée', new Date(2026, 10, 29, 12), '29/11/2026', { statut: 'Annulée' }, null],
    ['prête pour essayage en retard', new Date(2026, 10, 29, 12), '20/11/2026', { statut: 'Prête pour essayage' }, 'retard', -9],
    ['fiche de formation', new Date(2026, 10, 29, 12), '29/11/2026', { est_formation: true }, null],
    ['exemple : gardé et marqué', new Date(2026, 10, 29, 12), '30/11/2026', { est_exemple: true }, 'semaine', 1],
  ];
  it.each(cas)('%s', (_nom, maintenant, date, extra, attendu, ecart) => {
    const lignes = echeancesCommandes([commande('C1', date, extra)], maintenant);
    if (attendu === null) return expect(lignes).toEqual([]);
    expect(lignes).toHaveLength(1);
    expect(lignes[0]).toMatchObject({ echeance: attendu, ecart, numero: 'C1', reste: 1000, exemple: extra.est_exemple === true });
  });

  it('met les plus en retard en tête, puis suit les dates', () => {
    const lignes = echeancesCommandes(
      [commande('A', '05/12/2026'), commande('B', '20/11/2026'), commande('C', '29/11/2026'), commande('D', '25/11/2026')],
      new Date(2026, 10, 29, 9),
    );
    expect(lignes.map((l) => l.numero)).toEqual(['B', 'D', 'C', 'A']);
    expect(lignes.map((l) => texteEcart(l.ecart))).toEqual(['En retard de 9 jours', 'En retard de 4 jours', 'Aujourd’hui', 'Dans 6 jours']);
  });

  it('lit les dates strictement', () => {
    expect(lireDate(' 01/02/2026 ')).toMatchObject({ mois: 2, annee: 2026 });
    for (const v of ['1/2/2026', '2026-02-01', '00/01/2026', '29/02/2026', 12, null]) expect(lireDate(v)).toBeNull();
  });
});

describe('reste à recouvrer', () => {
  it('additionne les soldes hors annulées et nomme les trois plus grosses débitrices', () => {
    const r = resteARecouvrer([
      commande('1', '', { nom_cliente: 'Mme Awa', reste_a_payer: 5000 }),
      commande('2', '', { nom_cliente: 'mme  awa', reste_a_payer: 7000 }),
      commande('3', '', { nom_cliente: 'Mme Binta', reste_a_payer: 10000 }),
      commande('4', '', { nom_cliente: 'Mme Chantal', reste_a_payer: '3000' }),
      commande('5', '', { nom_cliente: 'Mme Diane', reste_a_payer: 1000 }),
      commande('6', '', { nom_cliente: 'Mme Annulée', reste_a_payer: 99000, statut: 'Annulée' }),
      commande('7', '', { nom_cliente: 'Mme Soldée', reste_a_payer: 0 }),
      commande('8', '', { nom_cliente: 'Mme Vide', reste_a_payer: undefined }),
      commande('9', '', { nom_cliente: 'Mme Formation', reste_a_payer: 50000, est_formation: true }),
      commande('10', '', { nom_cliente: 'Mme Exemple', reste_a_payer: 40000, est_exemple: true }),
    ]);
    expect(r.total).toBe(26000);
    expect(r.exemples).toBe(false);
    expect(r.debitrices).toEqual([
      { cliente: 'Mme Awa', montant: 12000, commandes: 2 },
      { cliente: 'Mme Binta', montant: 10000, commandes: 1 },
      { cliente: 'Mme Chantal', montant: 3000, commandes: 1 },
    ]);
  });

  it('compte les exemples tant que l’atelier n’a qu’eux', () => {
    const r = resteARecouvrer([commande('1', '', { est_exemple: true, reste_a_payer: 10000 }), commande('2', '', { est_formation: true })]);
    expect(r).toMatchObject({ total: 10000, exemples: true, commandes: 1 });
  });

  it('sait dire qu’il n’y a encore aucune commande, plutôt que « toutes soldées »', () => {
    expect(resteARecouvrer([commande('1', '', { est_formation: true, reste_a_payer: 5000 })])).toMatchObject({ commandes: 0, debitrices: [] });
    expect(resteARecouvrer([commande('1', '', { reste_a_payer: 0 })])).toMatchObject({ commandes: 1, debitrices: [] });
  });
});

describe('position de caisse', () => {
  const op = (date: unknown, entree: unknown, sortie: unknown, extra: Record<string, unknown> = {}) => ({
    date_operation: date, montant_entree: entree, montant_sortie: sortie, statut: 'Validé', est_exemple: false, est_formation: false, ...extra,
  });
  const cas: [string, Date, ReturnType<typeof op>[], [number, number, number]][] = [
    ['entrées moins sorties', new Date(2026, 10, 29, 10), [op('29/11/2026', 33000, 0), op('29/11/2026', 0, 11500), op('28/11/2026', 0, 6000)], [21500, 15500, 15500]],
    ['montants absents ou illisibles comptent 0', new Date(2026, 10, 29, 10), [op('29/11/2026', undefined, ''), op('29/11/2026', '2500', 'abc')], [2500, 2500, 2500]],
    ['annulée ne compte nulle part', new Date(2026, 10, 29, 10), [op('29/11/2026', 10000, 0, { statut: 'Annulée' }), op('29/11/2026', 1000, 0)], [1000, 1000, 1000]],
    ['date illisible : seulement le total', new Date(2026, 10, 29, 10), [op('hier', 4000, 0), op('29/11/2026', 1000, 0)], [1000, 1000, 5000]],
    ['1er janvier : le mois et le jour repartent de zéro', new Date(2027, 0, 1, 10), [op('31/12/2026', 8000, 0), op('01/01/2027', 0, 500)], [-500, -500, 7500]],
    ['même mois d’une autre année', new Date(2026, 10, 29, 10), [op('29/11/2025', 8000, 0)], [0, 0, 8000]],
    ['formation exclue', new Date(2026, 10, 29, 10), [op('29/11/2026', 8000, 0, { est_formation: true })], [0, 0, 0]],
    ['exemples ignorés à côté de vraies opérations', new Date(2026, 10, 29, 10), [op('29/11/2026', 8000, 0, { est_exemple: true }), op('29/11/2026', 100, 0)], [100, 100, 100]],
  ];
  it.each(cas)('%s', (_nom, maintenant, operations, [jour, mois, tout]) => {
    const p = positionCaisse(operations, maintenant);
    expect([p.jour.solde, p.mois.solde, p.tout.solde]).toEqual([jour, mois, tout]);
    expect(p.tout.solde).toBe(p.tout.entrees - p.tout.sorties);
  });
});

describe('stock à racheter', () => {
  const art = (designation: string, stock: unknown, seuil: unknown, extra: Record<string, unknown> = {}) => ({
    id: designation, designation, categorie: 'Fils, Aiguilles & Canettes', observations: 'Marché Total', stock_actuel: stock, seuil_alerte: seuil,
    est_exemple: false, est_formation: false, ...extra,
  });
  const cas: [string, ReturnType<typeof art>, boolean][] = [
    ['égal au seuil', art('a', 10, 10), true],
    ['sous le seuil', art('a', 6, 10), true],
    ['au-dessus', art('a', 11, 10), false],
    ['zéro, seuil zéro', art('a', 0, 0), true],
    ['valeurs en texte', art('a', '4', '5'), true],
    ['quantité vide', art('a', '', 5), false],
    ['quantité absente', art('a', undefined, 5), false],
    ['seuil vide', art('a', 0, ''), false],
    ['seuil illisible', art('a', 0, 'beaucoup'), false],
    ['formation', art('a', 1, 5, { est_formation: true }), false],
  ];
  it.each(cas)('%s', (_nom, article, attendu) => {
    expect(stockARacheter([article]).length).toBe(attendu ? 1 : 0);
  });

  it('garde la famille et la note fournisseur, le plus grand manque en tête, exemples marqués', () => {
    const l = stockARacheter([art('Fil', 5, 6), art('Zip', 6, 10, { est_exemple: true }), art('Wax', 0, 2)]);
    expect(l.map((a) => [a.designation, a.exemple])).toEqual([['Zip', true], ['Wax', false], ['Fil', false]]);
    expect(l[0]).toMatchObject({ famille: 'Fils, Aiguilles & Canettes', fournisseur: 'Marché Total', stock: 6, seuil: 10 });
  });
});
