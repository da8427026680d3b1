import { describe, expect, it } from 'vitest';
import { droitsDuRole } from '../core/roles';
import { ECRANS, ecranAutorise, entreesMenu, type IdEcran, type Menu } from './ecrans';

const libelles = (menu: Menu, role: string, secondaire = false) =>
  entreesMenu(menu, droitsDuRole(role), secondaire).map((x) => x.libelle);

describe('registre des écrans', () => {
  it.each([
    ['principal', ['Paramètres', 'Équipe & Wi-Fi', 'Journal SHA-256', 'Formation', 'Aide interactive', 'À propos']],
    ['plus', ['Tableau de bord', 'Paramètres', 'Équipe & Wi-Fi', 'Audit SHA-256', 'Formation', 'Aide', 'À propos']],
    ['laterale', ['Équipe', 'Audit', 'Formation', 'Aide', 'À propos']],
  ] as const)('menu %s du Propriétaire, dans l’ordre', (menu, attendus) => {
    expect(libelles(menu, 'proprietaire')).toEqual(attendus);
  });

  it.each([
    ['proprietaire', false, ['parametres', 'equipe', 'journal']],
    ['proprietaire', true, []],
    ['gestionnaire', false, ['journal']],
    ['operateur', false, []],
    ['role inconnu', false, []],
  ] as const)('%s (secondaire : %s) ouvre parmi les écrans réservés : %j', (role, secondaire, ouverts) => {
    const reserves: IdEcran[] = ['parametres', 'equipe', 'journal'];
    expect(reserves.filter((e) => ecranAutorise(e, droitsDuRole(role), secondaire))).toEqual(ouverts);
    // The menus follow the same rule: a refused screen is never listed.
    const listes = new Set(
      (['principal', 'plus', 'laterale'] as const)
        .flatMap((m) => entreesMenu(m, droitsDuRole(role), secondaire))
        .map((x) => x.ecran),
    );
    expect(reserves.filter((e) => listes.has(e))).toEqual(ouverts);
  });

  it('chaque écran a un contenu ou un texte d’attente', () => {
    for (const def of Object.values(ECRANS)) expect(def.rendre !== undefined || def.texteAttente !== undefined).toBe(true);
  });
});
