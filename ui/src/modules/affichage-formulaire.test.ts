import { beforeEach, describe, expect, it } from 'vitest';
import {
  CLE_AFFICHAGE,
  CLE_AFFICHAGE_TELEPHONE,
  appliquerAffichageFormulaire,
  lireAffichageFormulaire,
} from './affichage-formulaire';
import { appliquerTheme, lireTheme } from '../ui/theme';

const lireCle = (cle: string) => JSON.parse(localStorage.getItem(cle) ?? 'null');

beforeEach(() => localStorage.clear());

describe('réglages d’affichage des formulaires', () => {
  it.each([
    ['rien de stocké, large', null, false, [44, 8]],
    ['rien de stocké, téléphone', null, true, [40, 2]],
    ['illisible', '{pas du json', false, [44, 8]],
    ['hors bornes', '{"hauteurChampPx":90,"espacementLibellePx":-3}', false, [56, 2]],
    ['zéro et texte', '{"hauteurChampPx":0,"espacementLibellePx":"12"}', false, [44, 12]],
  ])('%s', (_nom, stocke, telephone, attendu) => {
    if (stocke !== null) localStorage.setItem(telephone ? CLE_AFFICHAGE_TELEPHONE : CLE_AFFICHAGE, stocke);
    const r = lireAffichageFormulaire(undefined, telephone);
    expect([r.hauteurChampPx, r.espacementLibellePx]).toEqual(attendu);
    expect(r.versionSchema).toBe(2);
  });

  it('lit la copie du compte avant la valeur générale, par disposition', () => {
    localStorage.setItem(CLE_AFFICHAGE, JSON.stringify({ hauteurChampPx: 50, espacementLibellePx: 10 }));
    localStorage.setItem(`${CLE_AFFICHAGE}-c1`, JSON.stringify({ hauteurChampPx: 52, espacementLibellePx: 14 }));
    expect(lireAffichageFormulaire('c1', false).hauteurChampPx).toBe(52);
    expect(lireAffichageFormulaire('c2', false).hauteurChampPx).toBe(50);
    expect(lireAffichageFormulaire('c1', true).hauteurChampPx).toBe(40);
  });

  it('sur téléphone, la paire large 44/8 non choisie devient 40/2 et est réécrite', () => {
    localStorage.setItem(`${CLE_AFFICHAGE_TELEPHONE}-c1`, JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8 }));
    const r = lireAffichageFormulaire('c1', true);
    expect([r.hauteurChampPx, r.espacementLibellePx]).toEqual([40, 2]);
    for (const cle of [CLE_AFFICHAGE_TELEPHONE, `${CLE_AFFICHAGE_TELEPHONE}-c1`]) {
      expect(lireCle(cle)).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 });
    }
  });

  it('applique les variables de style et enregistre pour la disposition et le compte', () => {
    const r = appliquerAffichageFormulaire({ hauteurChampPx: 70, espacementLibellePx: 6 }, 'c1', false);
    expect(r.hauteurChampPx).toBe(56);
    const style = document.documentElement.style;
    expect(style.getPropertyValue('--korvel-field-height')).toBe('56px');
    expect(style.getPropertyValue('--korvel-label-gap')).toBe('6px');
    const attendu = { hauteurChampPx: 56, espacementLibellePx: 6, personnaliseParUtilisateur: false, versionSchema: 2 };
    expect(lireCle(CLE_AFFICHAGE)).toEqual(attendu);
    expect(lireCle(`${CLE_AFFICHAGE}-c1`)).toEqual(attendu);
    expect(localStorage.getItem(CLE_AFFICHAGE_TELEPHONE)).toBeNull();
  });
});

describe('thème', () => {
  it('un compte sans thème suit l’appareil ; basculer écrit les deux clés', () => {
    localStorage.setItem('korvel-theme', 'sombre');
    expect(lireTheme('c1')).toBe('sombre');
    appliquerTheme('clair', 'c1');
    expect(document.documentElement.dataset.theme).toBe('clair');
    expect(localStorage.getItem('korvel-theme')).toBe('clair');
    expect(localStorage.getItem('korvel-theme-c1')).toBe('clair');
    localStorage.setItem('korvel-theme-c2', 'bleu');
    expect(lireTheme('c2')).toBe('clair');
  });
});
