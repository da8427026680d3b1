import { afterEach, describe, expect, it, vi } from 'vitest';
import { appliquerTheme, lireTheme } from './theme';

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('lireTheme', () => {
  it.each([
    ['no key at all', {}, 'c1', 'clair'],
    ['device "sombre", account without a theme', { 'korvel-theme': 'sombre' }, 'c1', 'sombre'],
    ['account "clair" over device "sombre"', { 'korvel-theme': 'sombre', 'korvel-theme-c1': 'clair' }, 'c1', 'clair'],
    ['account "sombre" over device "clair"', { 'korvel-theme': 'clair', 'korvel-theme-c1': 'sombre' }, 'c1', 'sombre'],
    ['another account\'s theme is not read', { 'korvel-theme-c2': 'sombre' }, 'c1', 'clair'],
    ['an unknown account value falls to the device', { 'korvel-theme': 'sombre', 'korvel-theme-c1': 'noir' }, 'c1', 'sombre'],
    ['an unknown device value gives "clair"', { 'korvel-theme': 'SOMBRE' }, undefined, 'clair'],
  ] as const)('%s', (_cas, cles, compte, attendu) => {
    for (const [k, v] of Object.entries(cles)) localStorage.setItem(k, v);
    expect(lireTheme(compte)).toBe(attendu);
  });

  it('gives "clair" when storage refuses to read, and applies a theme even when it refuses to write', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    expect(lireTheme('c1')).toBe('clair');
    expect(() => appliquerTheme('sombre', 'c1')).not.toThrow();
    expect(document.documentElement.dataset.theme).toBe('sombre');
  });

  it('after switching to "clair" both the device and the account read "clair"', () => {
    localStorage.setItem('korvel-theme', 'sombre');
    expect(lireTheme('c1')).toBe('sombre');
    appliquerTheme('clair', 'c1');
    expect(localStorage.getItem('korvel-theme')).toBe('clair');
    expect(localStorage.getItem('korvel-theme-c1')).toBe('clair');
    expect(lireTheme('c1')).toBe('clair');
  });
});
