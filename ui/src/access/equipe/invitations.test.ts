import { describe, expect, it } from 'vitest';
import {
  MESSAGES_INVITATION as M,
  ajouterInvitation,
  baseInvitation,
  consommerInvitations,
  creerInvitation,
  genererCodeInvitation,
  messageInvitation,
  validerInvitation,
  type Invitation,
} from './invitations';

const awa = { id: 'c-awa', identifiant: 'awa', nom_complet: 'Awa Diallo', telephone_whatsapp: '+242 06 123 45 67' };
const T0 = Date.UTC(2026, 5, 3, 8, 5, 30);
const MIN = 60_000;

describe('genererCodeInvitation', () => {
  it.each([
    [[0], '000000'],
    [[42], '000042'],
    [[99_999], '099999'],
    [[1_999_999], '999999'],
    [[4_293_999_999], '999999'],
    // Draws from 4 294 000 000 up would favour 000000–967295: they are drawn again.
    [[4_294_000_000, 4_294_967_295, 7], '000007'],
  ])('draws %j → %s', (tirages, code) => {
    const suite = [...tirages];
    expect(genererCodeInvitation(() => suite.shift()!)).toBe(code);
    expect(suite).toEqual([]);
  });

  it('always gives six digits from the secure source', () => {
    const codes = Array.from({ length: 500 }, () => genererCodeInvitation());
    expect(codes.every((c) => /^[0-9]{6}$/.test(c))).toBe(true);
    expect(new Set(codes).size).toBeGreaterThan(450);
  });
});

describe('invitations', () => {
  it('builds the invitation with its link, times and status', () => {
    expect(creerInvitation(awa, 'http://192.168.1.27:47820/', T0, '004217')).toEqual({
      code: '004217',
      collaborateur_id: 'c-awa',
      identifiant: 'awa',
      nom_complet: 'Awa Diallo',
      telephone_whatsapp: '+242 06 123 45 67',
      lien_local: 'http://192.168.1.27:47820/rejoindre-equipe?invite=004217',
      cree_le: '2026-06-03T08:05:30.000Z',
      expire_le: '2026-06-03T08:20:30.000Z',
      expire_le_ms: T0 + 15 * MIN,
      statut: 'active',
    });
  });

  it('keeps the 30 newest, newest first: the 31st pushes the oldest out', () => {
    let liste: unknown[] = [];
    for (let i = 0; i < 31; i++) liste = ajouterInvitation(liste, creerInvitation(awa, 'http://x', T0 + i, String(i).padStart(6, '0')));
    expect(liste).toHaveLength(30);
    expect((liste[0] as Invitation).code).toBe('000030');
    expect((liste[29] as Invitation).code).toBe('000001');
  });

  it.each([
    ['at 14 min 59 s', 'active', 14 * MIN + 59_000, null],
    ['at exactly 15 min', 'active', 15 * MIN, null],
    ['at 15 min + 1 ms', 'active', 15 * MIN + 1, M.expiree],
    ['reserved by a join, in time', 'reservee', 5 * MIN, null],
    ['reserved, too late', 'reservee', 16 * MIN, M.expiree],
    ['already used, in time', 'consommee', 1 * MIN, M.dejaUtilisee],
    ['already used and late', 'consommee', 20 * MIN, M.dejaUtilisee],
  ])('validates an invitation %s', (_cas, statut, apres, raison) => {
    const inv = { ...creerInvitation(awa, 'http://x', T0, '123456'), statut };
    const r = validerInvitation(inv, '123456', T0 + apres);
    expect(r).toEqual(raison === null ? { valide: true } : { valide: false, raison });
  });

  it('marks every invitation with the code as used and leaves the others', () => {
    const a = creerInvitation(awa, 'http://x', T0, '111111');
    const b = creerInvitation(awa, 'http://x', T0, '222222');
    const liste = consommerInvitations([a, b, { ...a, statut: 'reservee' }, 'entrée illisible'], '111111');
    expect(liste.map((x) => (typeof x === 'object' ? (x as Invitation).statut : x))).toEqual([
      'consommee',
      'active',
      'consommee',
      'entrée illisible',
    ]);
  });

  it.each([
    [{ actif: true, url_base: 'http://192.168.1.27:47820//' }, 'http://192.168.1.27:47820'],
    [{ actif: true, url_base: '' }, 'http://localhost:3000'],
    [{ actif: false, url_base: 'http://192.168.1.27:47820' }, 'http://localhost:3000'],
    [null, 'http://localhost:3000'],
  ])('baseInvitation(%j) → %s', (serveur, attendu) => {
    expect(baseInvitation(serveur, 'http://localhost:3000/')).toBe(attendu);
  });
});

describe('messageInvitation', () => {
  it('writes the message line by line, expiry in local time, default Wi-Fi name', () => {
    // Created at 09:05:30 on the workshop's clock, whatever its time zone.
    const inv = creerInvitation(awa, 'http://192.168.1.27:47820', new Date(2026, 5, 3, 9, 5, 30).getTime(), '004217');
    expect(messageInvitation('KORVEL Vestora', inv, '  ', 'Nadège Mbemba').split('\n')).toEqual([
      "*KORVEL | Invitation à rejoindre l'équipe*",
      '',
      'Bonjour *Awa Diallo*,',
      '',
      'Votre accès collaborateur à *KORVEL Vestora* est prêt.',
      '',
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.",
      '',
      '*2. Ouvrez votre invitation*',
      'http://192.168.1.27:47820/rejoindre-equipe?invite=004217',
      "Code d'invitation : *004217*",
      "Valable jusqu'à *09:20*, soit 15 minutes après sa génération.",
      '',
      '*3. Connectez-vous à votre compte*',
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *awa*, votre mot de passe et votre PIN personnel à six chiffres.",
      '',
      'Si votre invitation a expiré, demandez-en une nouvelle à Nadège Mbemba.',
    ]);
  });

  it('names the Wi-Fi network typed and pads hours and minutes', () => {
    const inv = creerInvitation(awa, 'http://x', new Date(2026, 0, 1, 23, 50).getTime(), '000001');
    const lignes = messageInvitation('KORVEL Vestora', inv, 'Atelier-5G', 'Nadège').split('\n');
    expect(lignes[7]).toBe("Connectez votre appareil à Atelier-5G. L'appareil maître doit être allumé et le partage local actif.");
    expect(lignes[12]).toBe("Valable jusqu'à *00:05*, soit 15 minutes après sa génération.");
  });
});
