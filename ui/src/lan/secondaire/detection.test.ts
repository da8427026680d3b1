import { describe, expect, it } from 'vitest';
import { detecterSecondaire, marqueurPresent } from './detection';
import { libelleAppareil } from './appareil';
import { principalFactice, type Reponse } from './test-outils';

const INFO = { mode_principal: true, app_nom: 'KORVEL Vestora', app_version: '1.0.1', structure_nom: 'Atelier Nadège', revision: 7 };

describe('detecterSecondaire', () => {
  // adresse, marker, host bridge, answer of /api/wifi/info (null: not asked) → expected
  const CAS: [string, string, boolean, boolean, Reponse | null, boolean, string?][] = [
    ["the principal's own window", 'korvel://app/index.html', false, true, null, false],
    ['a plain browser with nothing', 'http://127.0.0.1:5173/', false, false, null, false],
    ['the host window opened on an invitation link', 'korvel://app/rejoindre-equipe?invite=123456', false, true, { statut: 200, corps: INFO }, true, '123456'],
    ['marker and a principal answering', 'http://korvel.lan:47820/', true, false, { statut: 200, corps: INFO }, true],
    ['marker but the answer is not JSON', 'http://korvel.lan:47820/', true, false, { statut: 200, corps: '<html>', type: 'text/html' }, false],
    ['marker, join path, answer not JSON', 'http://korvel.lan:47820/rejoindre-equipe', true, false, { statut: 200, corps: '<html>', type: 'text/html' }, false],
    ['marker, JSON without mode_principal', 'http://korvel.lan:47820/', true, false, { statut: 200, corps: { ok: true } }, false],
    ['marker, network error', 'http://korvel.lan:47820/', true, false, 'reseau', false],
    ['join path, network error', 'http://korvel.lan:47820/rejoindre-equipe', false, false, 'reseau', true],
    ['invitation code, server error', 'http://korvel.lan:47820/?invite=%20042137%20', false, false, { statut: 500 }, true, '042137'],
    ['invitation code, JSON without mode_principal', 'http://x/?invite=042137', false, false, { statut: 200, corps: {} }, true, '042137'],
  ];

  it.each(CAS)('%s', async (_, adresse, marqueur, hote, info, secondaire, code = '') => {
    const { fetch, appels } = principalFactice(() => info ?? { statut: 404 });
    const d = await detecterSecondaire({ adresse, marqueur, hote, fetch });
    expect(d.secondaire).toBe(secondaire);
    expect(appels.map((a) => a.chemin)).toEqual(info ? ['/api/wifi/info'] : []);
    if (info) expect(appels[0].entetes.accept).toBe('application/json');
    if (d.secondaire) expect(d.codeInvitation).toBe(code);
  });

  it('keeps what the principal says about itself', async () => {
    const { fetch } = principalFactice(() => ({ statut: 200, corps: INFO }));
    expect(await detecterSecondaire({ adresse: 'http://korvel.lan:47820/?invite=111111', marqueur: true, hote: false, fetch })).toEqual({
      secondaire: true,
      codeInvitation: '111111',
      app_nom: 'KORVEL Vestora',
      app_version: '1.0.1',
      structure_nom: 'Atelier Nadège',
      revision: 7,
    });
  });

  it('finds the marker the server puts in the head', () => {
    const doc = new DOMParser().parseFromString('<head><meta name="korvel-wifi-host" content="1" /></head>', 'text/html');
    expect(marqueurPresent(doc)).toBe(true);
    expect(marqueurPresent(new DOMParser().parseFromString('<head></head>', 'text/html'))).toBe(false);
  });
});

describe('libelleAppareil', () => {
  it.each([
    ['Mozilla/5.0 (Linux; Android 13; SM-A145F) AppleWebKit/537.36 Chrome/120 Mobile', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2)', 'Ordinateur Mac'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'Navigateur collaborateur'],
    ['', 'Navigateur collaborateur'],
    ['ANDROID (upper case) on windows', 'Téléphone / Tablette Android'],
  ])('%s → %s', (ua, libelle) => {
    expect(libelleAppareil(ua)).toBe(libelle);
  });
});
