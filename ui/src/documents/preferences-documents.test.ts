import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  CLE_ORIENTATIONS, enregistrerOrientation, lireOrientations, orientationDe, profilPage, retablirOrientations,
} from './preferences-documents';

describe('orientation store', () => {
  beforeEach(() => localStorage.clear());

  it('reads each member on its own, falling back to its default', () => {
    localStorage.setItem(CLE_ORIENTATIONS, JSON.stringify({ fiche: 'Paysage', liste: 'portrait', autre: 'x' }));
    expect(lireOrientations()).toEqual({
      fiche: 'portrait', liste: 'portrait', vierge: 'landscape', contrat: 'portrait', derniere: 'portrait',
    });
    for (const illisible of ['{pas du json', '"landscape"', '[1]', 'null']) {
      localStorage.setItem(CLE_ORIENTATIONS, illisible);
      expect(lireOrientations().liste).toBe('landscape');
    }
  });

  it('stores one type and the last choice, keeps the others, and restores the recommendations', () => {
    localStorage.setItem(CLE_ORIENTATIONS, JSON.stringify({ liste: 'portrait' }));
    const apres = enregistrerOrientation('fiche', 'landscape');
    expect(apres).toMatchObject({ fiche: 'landscape', derniere: 'landscape', liste: 'portrait', vierge: 'landscape' });
    expect(lireOrientations()).toEqual(apres);
    expect(retablirOrientations().liste).toBe('landscape');
    expect(localStorage.getItem(CLE_ORIENTATIONS)).toBeNull();
    expect(orientationDe('fiche')).toBe('portrait');
  });

  it('goes on in memory when storage refuses writes', () => {
    const refus = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('plein', 'QuotaExceededError');
    });
    try {
      expect(enregistrerOrientation('liste', 'portrait').liste).toBe('portrait');
      expect(lireOrientations().liste).toBe('landscape');
    } finally {
      refus.mockRestore();
    }
  });

  it('gives the page profile of each orientation, portrait for anything else', () => {
    expect(profilPage('landscape')).toMatchObject({ largeurUtilePt: 786, margeCssMm: 10, maxColonnes: 9, maxChampsVierge: 8 });
    expect(profilPage('bizarre')).toEqual(profilPage('portrait'));
    expect(profilPage('portrait')).toMatchObject({ largeurUtilePt: 539, margeCssMm: 12, maxColonnes: 6, taillePolicePt: 9 });
  });
});
