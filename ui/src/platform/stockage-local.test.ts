import { afterEach, describe, expect, it } from 'vitest';
import { ecrireJson, ecrireTexte, effacerCle, lireJson, lireTexte, type ZoneStockage } from './stockage-local';

const NOMS = { local: 'localStorage', session: 'sessionStorage' } as const;
const origines = Object.fromEntries(
  Object.values(NOMS).map((n) => [n, Object.getOwnPropertyDescriptor(globalThis, n)]),
) as Record<string, PropertyDescriptor | undefined>;

function remplacer(z: ZoneStockage, descripteur: PropertyDescriptor): void {
  Object.defineProperty(globalThis, NOMS[z], { configurable: true, ...descripteur });
}

const refuse = (): never => {
  throw new DOMException('refusé', 'SecurityError');
};

afterEach(() => {
  for (const [nom, d] of Object.entries(origines)) if (d) Object.defineProperty(globalThis, nom, d);
  localStorage.clear();
  sessionStorage.clear();
});

describe('stockage local', () => {
  it.each(['local', 'session'] as const)('%s : écrit, relit, efface, et lit le JSON', (z) => {
    expect(ecrireJson('k', { a: [1, 'é'] }, z)).toBe(true);
    expect(lireJson('k', z)).toEqual({ a: [1, 'é'] });
    expect(ecrireTexte('t', 'brut', z)).toBe(true);
    expect(lireJson('t', z)).toBeNull();
    expect(effacerCle('k', z)).toBe(true);
    expect(lireTexte('k', z)).toBeNull();
    // Each zone is its own storage.
    expect(lireTexte('t', z === 'local' ? 'session' : 'local')).toBeNull();
  });

  it('plein : l’écriture échoue sans lever et l’ancienne valeur reste', () => {
    expect(ecrireTexte('brouillon', 'ancien')).toBe(true);
    // jsdom keeps the browsers' 5 MB quota per origin.
    expect(ecrireTexte('gros', 'x'.repeat(6_000_000))).toBe(false);
    expect(ecrireJson('brouillon', { nouveau: 'y'.repeat(6_000_000) })).toBe(false);
    expect(lireTexte('brouillon')).toBe('ancien');
  });

  it.each([
    ['absent', { value: undefined }],
    ['propriété refusée', { get: refuse }],
    ['chaque appel refusé', { value: { getItem: refuse, setItem: refuse, removeItem: refuse } as unknown as Storage }],
  ])('%s : lectures null, écritures false, rien ne lève', (_, descripteur) => {
    for (const z of ['local', 'session'] as const) {
      remplacer(z, descripteur);
      expect(lireTexte('k', z)).toBeNull();
      expect(lireJson('k', z)).toBeNull();
      expect(ecrireTexte('k', 'v', z)).toBe(false);
      expect(ecrireJson('k', 1, z)).toBe(false);
      expect(effacerCle('k', z)).toBe(false);
    }
  });

  it('une valeur qui ne se sérialise pas est refusée sans lever', () => {
    const cycle: Record<string, unknown> = {};
    cycle.moi = cycle;
    expect(ecrireJson('k', cycle)).toBe(false);
    expect(ecrireJson('k', 10n)).toBe(false);
    expect(lireTexte('k')).toBeNull();
  });
});
