import { describe, expect, it } from 'vitest';
import { baseDeTest } from './test-outils';
import { STRUCTURE_DEFAUT, ecrireStructure, fusionnerStructure } from './structure';

const ctx = baseDeTest();

describe('paramètres de la structure', () => {
  it('absents : les valeurs par défaut', async () => {
    expect(await ctx.base.lireStructure()).toEqual(STRUCTURE_DEFAUT);
    expect(STRUCTURE_DEFAUT.mentionsDroite).toBe('République du Congo\nDevise : FCFA (XAF)');
  });

  it('fusionne champ par champ et relit ce qui a été écrit', async () => {
    await ecrireStructure(ctx.base, { ...STRUCTURE_DEFAUT, nomOrganisme: 'Atelier Lina', niveaux: ['Couture'], afficherLogo: true });
    expect(await ctx.base.lireStructure()).toMatchObject({ nomOrganisme: 'Atelier Lina', niveaux: ['Couture'], afficherLogo: true, paysCode: 'CG' });
  });

  it.each([
    ['non objet', 'texte', {}],
    ['liste', [1, 2], {}],
    ['types faux', { nomOrganisme: 12, afficherLogo: 'oui', niveaux: 'A' }, {}],
    ['niveaux mêlés', { niveaux: ['A', 3, null, 'B'] }, { niveaux: ['A', 'B'] }],
    ['champ inconnu gardé', { ancienChamp: 1 }, { ancienChamp: 1 }],
    ['image acceptée', { logoDataUrl: 'data:image/png;base64,AAA' }, { logoDataUrl: 'data:image/png;base64,AAA' }],
  ])('%s', (_cas, stockee, attendu) => {
    expect(fusionnerStructure(stockee)).toEqual({ ...STRUCTURE_DEFAUT, ...attendu });
  });

  it('écarte les images qui ne sont pas des PNG, JPEG ou WebP en data URL', () => {
    const s = fusionnerStructure({
      signatureDataUrl: 'javascript:alert(1)',
      cachetDataUrl: 'data:image/svg+xml;base64,PHN2Zz4=',
      logoDataUrl: 'data:image/webp;base64,UklGR',
    });
    expect(s).not.toHaveProperty('signatureDataUrl');
    expect(s).not.toHaveProperty('cachetDataUrl');
    expect(s.logoDataUrl).toBe('data:image/webp;base64,UklGR');
  });
});
