import { describe, expect, it } from 'vitest';
import { MODULES, evaluerCalcules, moduleParId, moduleParTable, valeursNouvelleFiche } from './liste-modules';
import type { DefinitionModule, Valeurs } from './types';

const m = (id: string): DefinitionModule => moduleParId(id)!;
const calcul = (id: string, cle: string, valeurs: Valeurs) => evaluerCalcules(m(id), valeurs)[cle];

describe('définitions des cinq modules', () => {
  it('gardent leur ordre, leurs tables et se retrouvent par id ou par table', () => {
    expect(MODULES.map((x) => [x.id, x.table])).toEqual([
      ['module1', 'commandes_couture'],
      ['module2', 'clientes_mesures'],
      ['module3', 'catalogue_modeles'],
      ['module4', 'stock_mercerie'],
      ['module5', 'caisse_couture'],
    ]);
    expect(moduleParTable('stock_mercerie')?.id).toBe('module4');
    expect(moduleParId('module9')).toBeUndefined();
  });

  // Catches typos between field keys, columns, sort keys and sample data.
  it.each(MODULES.map((x) => [x.id, x] as const))('%s est cohérent avec ses champs', (_id, mod) => {
    const cles = mod.champs.map((c) => c.cle);
    expect(new Set(cles).size).toBe(cles.length);
    for (const col of mod.colonnes) expect(cles).toContain(col);
    expect(cles).toContain(mod.triDefaut.colonne);
    expect(mod.champs[0].auto).toBeTypeOf('function');
    expect(mod.exemples).toHaveLength(3);
    for (const ex of mod.exemples) {
      for (const cle of Object.keys(ex)) expect(cles).toContain(cle);
      for (const champ of mod.champs) {
        if (champ.type === 'calcule') expect(ex).not.toHaveProperty(champ.cle);
        else expect(ex[champ.cle], `${mod.id}.${champ.cle}`).toBeDefined();
        if (champ.options) expect(champ.options).toContain(ex[champ.cle]);
        if (champ.type === 'montant' || champ.type === 'entier') expect(ex[champ.cle]).toBeTypeOf('number');
        if (champ.type === 'date') expect(ex[champ.cle]).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
      }
    }
  });
});

describe('champs calculés', () => {
  it.each([
    ['module1', 'montant_total', { quantite: 2, prix_unitaire: 10000 }, 20000],
    ['module1', 'montant_total', { quantite: '', prix_unitaire: 10000 }, 0],
    ['module1', 'montant_total', { quantite: 'deux', prix_unitaire: 10000 }, 0],
    ['module1', 'montant_total', { quantite: '3', prix_unitaire: 1000 }, 3000],
    ['module1', 'montant_total', { quantite: -2, prix_unitaire: 1000 }, 0],
    ['module1', 'reste_a_payer', { quantite: 1, prix_unitaire: 25000, montant_verse: 15000 }, 10000],
    ['module1', 'reste_a_payer', { quantite: 1, prix_unitaire: 5000, montant_verse: 8000 }, 0],
    ['module1', 'reste_a_payer', { quantite: -1, prix_unitaire: 5000 }, 0],
    ['module3', 'marge_unitaire', { prix_unitaire: 25000, cout_revient: 4500 }, 20500],
    ['module3', 'marge_unitaire', { prix_unitaire: 3000, cout_revient: 4500 }, -1500],
    ['module3', 'marge_unitaire', { prix_unitaire: 3000 }, 3000],
    ['module4', 'valeur_stock', { stock_actuel: 24, prix_unitaire: 1000 }, 24000],
    ['module4', 'valeur_stock', { stock_actuel: null, prix_unitaire: 1000 }, 0],
  ])('%s.%s de %j = %d', (id, cle, valeurs, attendu) => {
    expect(calcul(id, cle, valeurs)).toBe(attendu);
  });

  it('donnent les valeurs attendues sur les exemples', () => {
    const r = (id: string, cles: string[]) =>
      m(id).exemples.map((ex) => cles.map((c) => evaluerCalcules(m(id), ex)[c]));
    expect(r('module1', ['montant_total', 'reste_a_payer'])).toEqual([[25000, 10000], [20000, 10000], [18000, 0]]);
    expect(r('module3', ['marge_unitaire'])).toEqual([[20500], [15000], [8200]]);
    expect(r('module4', ['valeur_stock'])).toEqual([[24000], [3000], [13500]]);
  });

  it("ne modifient pas l'objet reçu", () => {
    const valeurs = { quantite: 1, prix_unitaire: 10 };
    evaluerCalcules(m('module1'), valeurs);
    expect(valeurs).toEqual({ quantite: 1, prix_unitaire: 10 });
  });
});

describe('indicateurs', () => {
  const fiches: Valeurs[] = [
    { statut: 'En couture', montant_total: 10000, reste_a_payer: 4000 },
    { statut: 'Annulée', montant_total: 99000, reste_a_payer: 99000 },
    { statut: 'Mesures prises / Coupe', montant_total: 5000 },
    { statut: 'Mesures prises / Coupe', montant_total: 'n/a', reste_a_payer: '' },
    { montant_total: 1000 },
  ];

  it('somment hors "Annulée", comptent par statut et au total', () => {
    expect(m('module1').indicateurs.map((i) => [i.libelle, i.formule(fiches), !!i.estMontant])).toEqual([
      ['Total total commande', 16000, true],
      ['Reste à recouvrer', 4000, true],
      ['Commandes & Tenues (Mesures prises / Coupe)', 2, false],
      ['Total commandes & tenues', 5, false],
    ]);
  });

  it('la valeur totale du stock additionne les valeurs des articles', () => {
    const articles = m('module4').exemples.map((ex) => evaluerCalcules(m('module4'), ex));
    expect(m('module4').indicateurs[0].formule(articles)).toBe(24000 + 3000 + 13500);
  });
});

describe('valeurs proposées pour une nouvelle fiche', () => {
  // Clock ending in ...0423: the leading zero of the last four digits is kept.
  const instant = new Date(2025, 10, 29, 10, 0, 0);
  instant.setTime(Math.floor(instant.getTime() / 10000) * 10000 + 423);

  it('numérote, date du jour et prend la première option', () => {
    const v = valeursNouvelleFiche(m('module1'), instant);
    expect(v.numero_commande).toBe('COM-2025-0423');
    expect(v.date_commande).toBe('29/11/2025');
    expect(v.date_livraison).toBe('29/11/2025');
    expect(v.type_tenue).toBe('Robe pagne / Wax');
    expect(v.statut).toBe('Mesures prises / Coupe');
    expect(v.montant_total).toBe(0);
    expect(MODULES.map((x) => String(valeursNouvelleFiche(x, instant)[x.champs[0].cle]))).toEqual([
      'COM-2025-0423', 'CLI-2025-0423', 'CAT-2025-0423', 'ART-2025-0423', 'CAI-2025-0423',
    ]);
  });
});
