import { describe, expect, it } from 'vitest';
import { STRUCTURE_DEFAUT } from '../core/structure';
import { MODULES } from '../core/modules/liste-modules';
import { module1 } from '../core/modules/module1-commandes';
import { colonnesListe, modeleDocument, type EntreeModele } from './modele-document';
import { changerDensite, preferencesParDefaut, styleCellule, styleColonne } from './preferences-tableau';

const commande = {
  id: 'a1b2c3d4-0000-4000-8000-000000000001', numero_commande: 'CMD-1', date_commande: '01/12/2026',
  date_livraison: '05/12/2026', nom_cliente: '  Awa  ', quantite: 2, prix_unitaire: 12500, montant_total: 25000,
  montant_verse: 5000, reste_a_payer: 20000, statut: 'En couture', observations: '',
};
const entree = (e: Partial<EntreeModele>): EntreeModele => ({
  module: module1, fiches: [commande], titre: 'T', orientation: 'portrait', genre: 'liste',
  structure: { ...STRUCTURE_DEFAUT, niveaux: [] }, maintenant: new Date(2026, 11, 1), ...e,
});

describe('document model', () => {
  it('lays out a record sheet as label/value rows, in two halves side by side in landscape', () => {
    const portrait = modeleDocument(entree({ genre: 'fiche' }));
    expect(portrait).toMatchObject({ reference: 'CMD-1', entetes: ['Rubrique', 'Information enregistrée'], largeursColonnes: [34, 66], dateDocument: '01/12/2026', signable: true });
    expect(portrait.lignes).toHaveLength(module1.champs.length);
    expect(portrait.lignes).toContainEqual(['Cliente / Enfant', 'Awa']);
    expect(portrait.lignes).toContainEqual(['Acompte versé', '5 000 FCFA']);
    expect(portrait.lignes).toContainEqual(['Détails modèle, doublure & finitions', '—']);

    const paysage = modeleDocument(entree({ genre: 'fiche', orientation: 'landscape' }));
    const moitie = Math.ceil(module1.champs.length / 2);
    expect(paysage.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(paysage.lignes).toHaveLength(moitie);
    expect(paysage.lignes[0].slice(2)).toEqual([module1.champs[moitie].libelle, expect.any(String)]);
    expect(paysage.alignements).toEqual(['left', 'left', 'left', 'left']);
  });

  it('falls back to the id for the reference', () => {
    const sansNumero = { ...commande, numero_commande: '' };
    expect(modeleDocument(entree({ genre: 'fiche', fiches: [sansNumero] })).reference).toBe('a1b2c3d4');
  });

  it('takes the module columns, widened in landscape and cut to the page', () => {
    expect(colonnesListe(module1, 'portrait').map((c) => c.cle)).toEqual(module1.colonnes);
    expect(colonnesListe(module1, 'landscape').map((c) => c.cle)).toEqual([
      ...module1.colonnes, 'tissu_fourni', 'quantite', 'prix_unitaire',
    ]);
    const ajouts: Record<string, string[]> = {
      module2: ['statut'], module3: ['delai_jours', 'statut'], module4: ['seuil_alerte', 'statut'], module5: ['montant_sortie', 'statut'],
    };
    for (const m of MODULES.slice(1)) {
      const cles = colonnesListe(m, 'landscape').map((c) => c.cle);
      expect(cles.slice(m.colonnes.length), m.id).toEqual(ajouts[m.id]);
    }
  });

  it('adds a totals row only for several records, and carries the table preferences', () => {
    let prefs = changerDensite(preferencesParDefaut(), 'compact');
    prefs = styleColonne(prefs, 'nom_cliente', { h: 'center' });
    prefs = styleCellule(prefs, { ligneId: commande.id, cle: 'nom_cliente' }, { v: 'bottom' });
    const deux = modeleDocument(entree({ fiches: [commande, { ...commande, id: 'x', montant_total: 10000.5 }], preferences: prefs }));
    expect(deux.ligneTotaux).toEqual(['TOTAL (2)', '', '', '', '', '35 001 FCFA']);
    expect(deux.reference).toBeUndefined();
    expect(deux.densiteTableau).toBe('compact');
    expect(deux.alignements).toEqual(['center', 'center', 'center', 'center', 'left', 'right']);
    expect(deux.alignementsCellules?.[0][3]).toEqual({ h: 'center', v: 'bottom', pad: 'compact' });
    expect(deux.alignementsCellules?.[1][3]).toEqual({ h: 'center', v: 'middle', pad: 'compact' });
    expect(deux.alignementsEntetes?.[5]).toEqual({ h: 'right', v: 'middle', pad: 'compact' });

    const une = modeleDocument(entree({}));
    expect(une.ligneTotaux).toBeUndefined();
    expect(une.reference).toBe('CMD-1');
    expect(une.lignes[0][5]).toBe('25 000 FCFA');
  });
});
