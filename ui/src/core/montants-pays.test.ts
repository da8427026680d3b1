import { describe, expect, it } from 'vitest';
import { estMontantAffiche, estMontantListeCompacte, formaterMontant, formaterMontantEcran } from './montants';
import { PAYS, appliquerPays, optionPays, paysParCode } from './pays';
import { MODULES } from './modules/liste-modules';

describe('formaterMontant', () => {
  it.each([
    [25000, undefined, '25 000 FCFA'],
    [1234567.5, undefined, '1 234 568 FCFA'],
    [1234.5, undefined, '1 235 FCFA'],
    [-1500, undefined, '-1 500 FCFA'],
    [-2.5, undefined, '-2 FCFA'],
    [2.5, undefined, '3 FCFA'],
    [-0.4, undefined, '0 FCFA'],
    [0, undefined, '0 FCFA'],
    [999, undefined, '999 FCFA'],
    [1000, undefined, '1 000 FCFA'],
    ['abc', undefined, '0 FCFA'],
    ['25 000', undefined, '0 FCFA'],
    ['1500', undefined, '1 500 FCFA'],
    [undefined, undefined, '0 FCFA'],
    [null, undefined, '0 FCFA'],
    [Number.NaN, undefined, '0 FCFA'],
    [Number.POSITIVE_INFINITY, undefined, '0 FCFA'],
    [true, undefined, '0 FCFA'],
    [3000, 'CDF', '3 000 CDF'],
    [1000000, 'CDF', '1 000 000 CDF'],
    [1e21, undefined, '1 000 000 000 000 000 000 000 FCFA'],
  ])('%j %s → %j', (valeur, devise, attendu) => {
    const texte = formaterMontant(valeur, devise);
    expect(texte).toBe(attendu);
    expect(texte).not.toMatch(/[\u00a0\u202f]/);
  });

  it.each([
    [1350000, 'FCFA', '1\u202f350\u202f000\u00a0FCFA'],
    [-1500, 'CDF', '-1\u202f500\u00a0CDF'],
    [999, 'FCFA', '999\u00a0FCFA'],
  ])('on screen, %j %s holds together: %j', (valeur, devise, attendu) => {
    expect(formaterMontantEcran(valeur, devise)).toBe(attendu);
  });
});

describe('règles de montant sur les champs des cinq modules', () => {
  const champs = MODULES.flatMap((m) => m.champs.map((c) => [`${m.id}.${c.cle}`, c.cle, c.type] as const));
  const attendus: Record<string, [boolean, boolean]> = {
    'module1.montant_total': [true, true],
    'module1.reste_a_payer': [true, true],
    'module4.valeur_stock': [true, false],
    'module3.marge_unitaire': [false, false],
  };

  it.each(champs)('%s', (nom, cle, type) => {
    const attendu = attendus[nom] ?? [type === 'montant', type === 'montant'];
    expect([estMontantAffiche(cle, type), estMontantListeCompacte(cle, type)]).toEqual(attendu);
  });

  it.each([
    ['part_cliente', 'calcule', false, true],
    ['montant_moyenne', 'calcule', true, false],
    ['total_pct', 'calcule', true, false],
    ['recette_jour', 'calcule', true, false],
    ['montant_total', 'entier', false, false],
  ])('clé %s de type %s', (cle, type, affiche, compacte) => {
    expect([estMontantAffiche(cle, type), estMontantListeCompacte(cle, type)]).toEqual([affiche, compacte]);
  });
});

describe('pays', () => {
  it('liste les 13 pays dans leur ordre, le Congo par défaut', () => {
    expect(PAYS.map((p) => p.code).join(' ')).toBe('CM CF CG GA TD BJ BF CI ML NE SN TG CD');
    expect(optionPays(PAYS[0])).toBe('Cameroun (+237 — FCFA)');
  });

  it.each([
    ['CD', 'République démocratique du Congo', 'CDF'],
    ['SN', 'Sénégal', 'FCFA'],
    ['cg', 'République du Congo', 'FCFA'],
    ['', 'République du Congo', 'FCFA'],
    [undefined, 'République du Congo', 'FCFA'],
  ])('paysParCode(%j)', (code, nom, devise) => {
    expect([paysParCode(code).nom, paysParCode(code).deviseAffichee]).toEqual([nom, devise]);
  });

  it('appliquerPays remplace les trois champs de devise sans toucher au reste', () => {
    const identite = { nomOrganisme: 'Atelier Lina', paysCode: 'CG', devise: 'FCFA', mentionsDroite: 'texte libre' };
    expect(appliquerPays(identite, 'CD')).toEqual({
      nomOrganisme: 'Atelier Lina',
      paysCode: 'CD',
      devise: 'CDF',
      mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
    });
    expect(identite.devise).toBe('FCFA');
    expect(appliquerPays({}, 'BJ').mentionsDroite).toBe('Bénin\nDevise : FCFA (XOF)');
  });
});
