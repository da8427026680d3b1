import { beforeEach, describe, expect, it } from 'vitest';
import {
  alignementParDefaut, alignementResolu, changerDensite, CLE_PREFERENCES_TABLEAU, enregistrerPreferencesTableau,
  nombreReglages, paddingDensite, preferencesTableau, reinitialiserTableau, styleCellule, styleColonne,
  type Densite,
} from './preferences-tableau';
import { MODULES } from '../core/modules/liste-modules';

describe('table preferences', () => {
  beforeEach(() => localStorage.clear());

  it('drops invalid members and entries, and survives unreadable storage', () => {
    localStorage.setItem(
      CLE_PREFERENCES_TABLEAU,
      JSON.stringify({ module1: { densiteGlobale: 'large', colonnes: { a: { h: 'justify', pad: 'large' }, b: { h: 'right', v: 'bas' } }, cellules: 3 } }),
    );
    expect(preferencesTableau('module1')).toEqual({ densiteGlobale: 'normal', colonnes: { b: { h: 'right' } }, cellules: {} });
    localStorage.setItem(CLE_PREFERENCES_TABLEAU, '{pas du json');
    expect(preferencesTableau('module1')).toEqual({ densiteGlobale: 'normal', colonnes: {}, cellules: {} });
  });

  it('resolves cell over column over defaults, and counts settings', () => {
    let p = preferencesTableau('module1');
    p = styleColonne(p, 'nom_cliente', { h: 'center' });
    p = styleCellule(p, { ligneId: 'r1', cle: 'nom_cliente' }, { v: 'bottom' });
    p = changerDensite(p, 'compact');
    expect(alignementResolu(p, 'r1', 'nom_cliente', 'texte')).toEqual({ h: 'center', v: 'bottom', pad: 'compact' });
    expect(alignementResolu(p, 'r2', 'nom_cliente', 'texte')).toEqual({ h: 'center', v: 'middle', pad: 'compact' });
    expect(nombreReglages(p)).toBe(3);
    enregistrerPreferencesTableau('module1', p);
    enregistrerPreferencesTableau('module2', changerDensite(p, 'confort'));
    expect(nombreReglages(reinitialiserTableau('module1'))).toBe(0);
    expect(nombreReglages(preferencesTableau('module2'))).toBe(3);
  });

  it('pads each density, and an unknown one as normal', () => {
    expect(['compact', 'normal', 'confort', 'serre'].map((d) => paddingDensite(d as Densite))).toEqual([
      '6px 9px', '10px 12px', '14px 16px', '10px 12px',
    ]);
  });

  it('aligns the workshop columns by their meaning', () => {
    const parAlignement: Record<string, string[]> = { left: [], center: [], right: [] };
    for (const m of MODULES.slice(0, 1).concat(MODULES[2])) {
      for (const c of m.champs) parAlignement[alignementParDefaut(c.cle, c.type)].push(c.cle);
    }
    expect(parAlignement.center).toEqual(['numero_commande', 'date_commande', 'date_livraison', 'statut', 'code_modele', 'statut']);
    expect(parAlignement.right).toEqual(['quantite', 'prix_unitaire', 'montant_total', 'montant_verse', 'reste_a_payer', 'cout_revient', 'prix_unitaire', 'delai_jours']);
    expect(parAlignement.left).toContain('marge_unitaire');
  });
});
