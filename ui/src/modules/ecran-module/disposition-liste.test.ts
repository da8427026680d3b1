import { describe, expect, it } from 'vitest';
import { MODULES } from '../../core/modules/liste-modules';
import type { Fiche } from '../../core/types-base';
import {
  HAUTEUR_LIGNE_TELEPHONE,
  hauteurLignePlan,
  hauteurLigneTelephone,
  largeurEnCh,
  largeursColonnes,
  largeursTelephone,
  lignesNumero,
  mesurerPremieres,
  morceauxNumero,
  planTableLarge,
} from './disposition-liste';

const module1 = MODULES[0];
// A digit of the wide font the layouts are checked with (16 px).
const CH = 10.18;

function commande(numero: string, montant: number): Fiche {
  return {
    id: numero,
    op_uuid: numero,
    version_enregistrement: 1,
    cree_le: '',
    modifie_le: '',
    est_exemple: false,
    est_formation: false,
    numero_commande: numero,
    date_commande: '29/11/2026',
    date_livraison: '15/12/2026',
    nom_cliente: 'Mme Awa Diallo',
    type_tenue: 'Robe pagne / Wax',
    montant_total: montant,
  } as Fiche;
}

function plan(fiches: Fiche[], disponible: number) {
  const largeurs = largeursColonnes(module1, fiches, 'FCFA');
  const premieres = mesurerPremieres(fiches.map((f) => ({ texte: String(f.numero_commande), badgeCh: 0 })));
  return planTableLarge(largeurs, premieres, disponible, CH);
}

describe('wide table on medium windows', () => {
  const fiches = [commande('CMD-2026-001', 1350000), commande('CMD-2026-002', 10000)];

  // Room for the table at 800, 1024, 1280 and 1366 px with the side bar open.
  it.each([
    [646, ['numero_commande', 'date_livraison', 'montant_total'], 'nom_cliente'],
    [702, ['numero_commande', 'date_commande', 'date_livraison', 'montant_total'], 'nom_cliente'],
    [958, ['numero_commande', 'date_commande', 'date_livraison', 'type_tenue', 'montant_total'], 'nom_cliente'],
    [1044, module1.colonnes.slice(0, 6), null],
  ])('in %i px it draws %j with %s under the number', (disponible, colonnes, seconde) => {
    const p = plan(fiches, disponible);
    expect(p.colonnes).toEqual(colonnes);
    expect(p.secondeLigne).toBe(seconde);
    expect(p.lignesPremiere).toBe(1);
  });

  it('never drops an amount, and wraps a long number at its hyphens before dropping a date', () => {
    const longues = [...fiches, commande('CMD-2026-ATELIER-NORD-000123', 12345678)];
    const p = plan(longues, 702);
    expect(p.colonnes).toContain('montant_total');
    expect(p.colonnes).toContain('date_livraison');
    expect(p.lignesPremiere).toBe(2);
    expect(hauteurLignePlan(44, p)).toBeGreaterThanOrEqual(44 - 24 + 2 * 22 + 18);
    // Nothing left to drop: the amount stays, the number wraps on more lines.
    expect(plan(longues, 420).colonnes).toEqual(['numero_commande', 'montant_total']);
  });

  it('keeps every column where nothing measures the width (alignment mode, no layout engine)', () => {
    expect(plan(fiches, Infinity)).toMatchObject({ colonnes: module1.colonnes.slice(0, 6), plie: false, secondeLigne: null });
    expect(hauteurLignePlan(44, plan(fiches, Infinity))).toBe(44);
  });
});

describe('numbers wrap only after a hyphen', () => {
  it.each([
    ['CMD-2026-001', 20, 1],
    ['CMD-2026-001', 8, 2],
    ['CMD-2026-ATELIER-NORD-000123', 12, 3],
    // A piece wider than the column stays whole on its own line.
    ['CMD2026001', 4, 1],
  ])('%s in %i ch takes %i line(s)', (texte, largeur, lignes) => {
    expect(lignesNumero(texte, largeur)).toBe(lignes);
  });
});

describe('text measure', () => {
  it.each([
    ['0', 1],
    ['\u202f', 0.3],
    [' ', 0.55],
    ['\u00a0', 0.55],
    ['-', 0.55],
    ['’', 0.55],
    ['A', 1.2],
    ['É', 1.2],
    ['a', 0.95],
    ['é', 0.95],
    // One character in two code units.
    ['😀', 0.95],
    ['COM-2026', 3 * 1.2 + 0.55 + 4],
  ])('%j is %f ch wide', (texte, ch) => {
    expect(largeurEnCh(texte)).toBeCloseTo(ch, 10);
  });

  it.each([
    ['CMD-2026-001', ['CMD-', '2026-', '001']],
    ['A--B', ['A-', '-', 'B']],
    ['-A-', ['-', 'A-']],
    ['', []],
  ])('cuts %j after its hyphens', (texte, morceaux) => {
    expect(morceauxNumero(texte)).toEqual(morceaux);
  });

  // The plans read every value of a large list through this summary: it must
  // wrap exactly as a number is wrapped on screen.
  it('measures first-column values once and wraps them as each number wraps', () => {
    const valeurs = [
      { texte: 'CMD-2026-ATELIER-NORD-000123', badgeCh: 0 },
      { texte: 'CMD-2026-001', badgeCh: 9 },
      { texte: 'A--B-', badgeCh: 0 },
      { texte: 'ÉTÉ😀-2026', badgeCh: 3.5 },
      { texte: '', badgeCh: 0 },
      // Same shape as a number above (digits differ), measured once per badge.
      { texte: 'CMD-9999-987', badgeCh: 9 },
      { texte: 'CMD-1999-987', badgeCh: 0 },
      { texte: 'CMD-2026-ATELIER-NORD-999999', badgeCh: 0 },
    ];
    const ensemble = mesurerPremieres(valeurs);
    expect(ensemble.taille).toBe(valeurs.length);
    for (const largeur of [0, 4, 8, 12, 15.5, 20, 40]) {
      const attendu = Math.max(...valeurs.map((v) => lignesNumero(v.texte, largeur - v.badgeCh)));
      expect(ensemble.lignes(largeur)).toBe(attendu);
      for (const v of valeurs) expect(mesurerPremieres([v]).lignes(largeur)).toBe(lignesNumero(v.texte, largeur - v.badgeCh));
    }
    const morceau = (v: (typeof valeurs)[number]) => v.badgeCh + Math.max(0, ...morceauxNumero(v.texte).map(largeurEnCh));
    expect(ensemble.plusLongMorceau).toBe(Math.max(...valeurs.map(morceau)));
    expect(mesurerPremieres([]).plusLongMorceau).toBe(0);
  });
});

describe('phone table', () => {
  const colonnes = [
    { cle: 'numero_commande', type: 'texte', montant: false, court: 'Réf.' },
    { cle: 'date_commande', type: 'date', montant: false, court: 'Date' },
    { cle: 'montant_total', type: 'calcule', montant: true, court: 'Total' },
  ];
  const textes = (cle: string) =>
    cle === 'date_commande' ? ['29/11/2026'] : ['1\u202f350\u202f000\u00a0FCFA', '12\u202f345\u202f678\u00a0FCFA'];

  it('gives dates and amounts their width (an amount its number, the currency may go under it)', () => {
    const [premiere, date, montant] = largeursTelephone(colonnes, textes);
    expect(premiere.ch).toBeNull();
    expect(date.ch).toBeGreaterThanOrEqual(9.1);
    expect(montant.ch).toBeGreaterThanOrEqual(8.6 * 1.06);
    expect(montant.ch).toBeLessThan(11);
  });

  it('adds a line to every row when a number must wrap in a 360 px screen', () => {
    const largeurs = largeursTelephone(colonnes, textes);
    const ch12 = (CH * 12) / 16;
    const ordinaire = [{ texte: 'CMD-2026-001', badgeCh: 0 }];
    expect(hauteurLigneTelephone(largeurs, mesurerPremieres(ordinaire), 320, ch12)).toBe(HAUTEUR_LIGNE_TELEPHONE);
    const longue = [...ordinaire, { texte: 'CMD-2026-ATELIER-NORD-000123', badgeCh: 0 }];
    expect(hauteurLigneTelephone(largeurs, mesurerPremieres(longue), 320, ch12)).toBeGreaterThan(HAUTEUR_LIGNE_TELEPHONE);
    expect(hauteurLigneTelephone(largeurs, mesurerPremieres(longue), Infinity, 0)).toBe(HAUTEUR_LIGNE_TELEPHONE);
  });
});
