import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../core/modules/liste-modules';
import type { Fiche } from '../../core/types-base';
import { IndexListe, indicateursAffiches, type CritereListe } from './liste';
import { mesuresListe } from './mesures-liste';
import { PreparationListe } from './preparation-liste';

const commandes = moduleParId('module1')!;
const clientes = moduleParId('module2')!;

/** Orders as a table holds them: numbers of varied widths, repeated dates and amounts, a sample, training records. */
const table: Fiche[] = Array.from({ length: 30 }, (_, i) => ({
  id: `c${i}`,
  modifie_le: `2026-01-01T00:00:${String(i).padStart(2, '0')}.000Z`,
  est_formation: i % 7 === 0,
  est_exemple: i === 5,
  numero_commande: i === 9 ? 'CMD-ATELIER-CENTRE-2026-0009' : `CMD-${i}`,
  nom_cliente: i % 3 === 0 ? 'Élodie' : i % 3 === 1 ? 'eloise' : 'Awa',
  date_livraison: i === 4 ? 'à fixer' : `${String((i % 5) + 1).padStart(2, '0')}/0${(i % 3) + 1}/2026`,
  date_commande: '01/01/2026',
  montant_total: i === 2 ? '' : (i % 4) * 12500,
  op_uuid: `op${i}`,
  version_enregistrement: 1,
  cree_le: '',
}));
const reelles = table.filter((f) => !f.est_formation);

/** Fed as the source hands the table over: both kinds, in slices. */
function preparee(colonne = 'date_livraison', module = commandes): PreparationListe {
  const p = new PreparationListe(module, false, 'FCFA', colonne);
  for (let i = 0; i < table.length; i += 8) p.ajouter(table.slice(i, i + 8));
  return p;
}

describe('liste préparée pendant la lecture', () => {
  it('mesure comme la liste entière mesurée d’un coup, dans n’importe quel ordre', () => {
    const p = preparee();
    const d = mesuresListe(commandes, [...reelles].reverse(), 'FCFA');
    const m = p.mesures();
    expect(m.largeurs).toEqual(d.largeurs);
    expect(m.premieres.plusLongMorceau).toBe(d.premieres.plusLongMorceau);
    for (const largeur of [6, 10, 14, 40]) expect(m.premieres.lignes(largeur)).toBe(d.premieres.lignes(largeur));
  });

  it('totalise les indicateurs comme sur la liste entière : exemples à part, sauf s’il n’y a qu’eux', () => {
    const valeurs = (l: readonly Fiche[]) => indicateursAffiches(commandes, l, 'FCFA').map((i) => i.valeur);
    expect(preparee().indicateurs()).toEqual(valeurs(reelles));
    const exemples = reelles.map((f) => ({ ...f, est_exemple: true }));
    const p = new PreparationListe(commandes, false, 'FCFA', '');
    p.ajouter(exemples.slice(0, 10));
    p.ajouter(exemples.slice(10));
    expect(p.indicateurs()).toEqual(valeurs(exemples));
    expect(new PreparationListe(commandes, false, 'FCFA', '').indicateurs()).toEqual(valeurs([]));
    // A formula that does not add up slice by slice: worked out on the list.
    const moyenne = { ...commandes, indicateurs: [{ libelle: 'Moyenne', formule: (l: readonly unknown[]) => l.length / 2 }] };
    expect(new PreparationListe(moyenne, false, 'FCFA', '').indicateurs()).toBeNull();
  });

  it.each([
    ['la liste exacte', (l: Fiche[]) => l, true],
    ['dans un autre ordre', (l: Fiche[]) => [...l].reverse(), true],
    ['une fiche changée depuis (nouvel objet)', (l: Fiche[]) => l.map((f, i) => (i === 3 ? { ...f } : f)), false],
    ['une fiche supprimée', (l: Fiche[]) => l.slice(1), false],
    ['une fiche en plus', (l: Fiche[]) => [...l, { ...l[0], id: 'nouvelle' }], false],
    ['l’autre genre de fiches', () => table.filter((f) => f.est_formation), false],
  ] as const)('ne vaut que pour les fiches vues : %s', (_, liste, couvre) => {
    expect(preparee().couvre(liste(reelles))).toBe(couvre);
  });

  it.each([
    ['module1', 'date_livraison'],
    ['module1', 'montant_total'],
    ['module2', 'nom_cliente'],
  ] as const)('%s : le tri par %s avec les clés préparées donne le même ordre', (id, colonne) => {
    const module = id === 'module1' ? commandes : clientes;
    const p = preparee(colonne, module);
    for (const triSens of ['asc', 'desc'] as const) {
      const c: CritereListe = { recherche: '', filtreStatut: 'TOUS', triColonne: colonne, triSens };
      const amorce = new IndexListe(module, reelles);
      amorce.amorcer(colonne, p.cles);
      expect(amorce.affichees(c).map((f) => f.id)).toEqual(new IndexListe(module, reelles).affichees(c).map((f) => f.id));
    }
  });
});
