import { describe, expect, it } from 'vitest';
import {
  MESSAGES_CONNEXION as M, lireReponseConnexion, lireReponseRejoindre, lireReponseSel, messageInvitationValidee,
  verifierCode, verifierIdentifiantEtPin, verifierSecrets, type CompteConnu, type SaisieConnexion,
} from './connexion';

const PREMIER: CompteConnu = { sel: 'ab'.repeat(16), aMotDePasse: true, premierAcces: true, codeValide: '123456' };
const HABITUEL: CompteConnu = { ...PREMIER, premierAcces: false };
const BONNE: SaisieConnexion = {
  identifiant: 'awa',
  pin: '111111',
  motDePasse: 'initial1',
  nouveauMotDePasse: 'perso-2024',
  confirmationMotDePasse: 'perso-2024',
  nouveauPin: '222222',
  confirmationPin: '222222',
};

describe('sign-in checks, in the order the user meets them', () => {
  it.each([
    ['', ' 042137 ', '042137'],
    [M.codeInvalide, '04213', null],
    [M.codeInvalide, '04213a', null],
    [M.codeInvalide, '', null],
  ])('invitation code %#', (message, saisi, code) => {
    const v = verifierCode(saisi);
    expect(v).toEqual(code ? { ok: true, valeur: code } : { ok: false, message });
  });

  it.each([
    [{ identifiant: '   ', pin: 'abc' }, M.identifiantVide],
    [{ identifiant: 'awa', pin: '12345' }, M.pinInvalide],
    [{ identifiant: 'awa', pin: '12 345' }, M.pinInvalide],
  ])('identifier and PIN: %j', (s, message) => {
    expect(verifierIdentifiantEtPin(s)).toEqual({ ok: false, message });
  });

  it('sends the identifier trimmed and lower-cased', () => {
    expect(verifierIdentifiantEtPin({ identifiant: '  Awa.Diallo ', pin: '000000' })).toEqual({ ok: true, valeur: 'awa.diallo' });
  });

  // Each row breaks one more rule than the checks before it let through, so
  // the first failing rule is the one reported.
  const CAS: [string, Partial<SaisieConnexion>, CompteConnu, boolean, string | null][] = [
    ['first access just found, new secrets empty', { nouveauMotDePasse: '', nouveauPin: '' }, PREMIER, true, M.premierAccesIncomplet],
    ['first access just found, new PIN empty', { nouveauPin: '', motDePasse: '' }, PREMIER, true, M.premierAccesIncomplet],
    ['password missing', { motDePasse: '', nouveauMotDePasse: '' }, PREMIER, false, M.motDePasseVide],
    ['new password of 5 characters', { nouveauMotDePasse: 'abcde', confirmationMotDePasse: 'abcde', nouveauPin: '1' }, PREMIER, false, M.nouveauMdpCourt],
    ['5 characters counted as seen (emoji)', { nouveauMotDePasse: 'ab😀😀d', confirmationMotDePasse: 'ab😀😀d' }, PREMIER, false, M.nouveauMdpCourt],
    ['confirmation differs', { confirmationMotDePasse: 'perso-2025', nouveauPin: 'x' }, PREMIER, false, M.confirmationMdp],
    ['new password equals the initial one', { nouveauMotDePasse: 'initial1', confirmationMotDePasse: 'initial1', nouveauPin: 'x' }, PREMIER, false, M.mdpIdentique],
    ['new PIN not six digits', { nouveauPin: '22222', confirmationPin: '9' }, PREMIER, false, M.nouveauPinInvalide],
    ['PIN confirmation differs', { confirmationPin: '222223' }, PREMIER, false, M.confirmationPin],
    ['new PIN equals the initial one', { nouveauPin: '111111', confirmationPin: '111111' }, PREMIER, false, M.pinIdentique],
    ['everything right', {}, PREMIER, false, null],
    ['six spaces are a password', { nouveauMotDePasse: '      ', confirmationMotDePasse: '      ' }, PREMIER, false, null],
    ['account without password may reuse no password', { motDePasse: '' }, { ...PREMIER, aMotDePasse: false }, false, null],
    ['usual sign-in ignores the first-access block', { nouveauMotDePasse: '', nouveauPin: '' }, HABITUEL, true, null],
    ['usual sign-in still needs the password', { motDePasse: '' }, HABITUEL, false, M.motDePasseVide],
  ];
  it.each(CAS)('%s', (_, modif, compte, selNouveau, attendu) => {
    expect(verifierSecrets({ ...BONNE, ...modif }, compte, selNouveau)).toBe(attendu);
  });
});

describe("the principal's answers", () => {
  it('join: the account to sign in to, the server message, or the network message', () => {
    const r = lireReponseRejoindre(
      { ok: true, identifiant: 'awa', nom_complet: 'Awa Diallo', sel_hex: 'cd'.repeat(16), premier_acces: true, a_mot_de_passe: true },
      '123456',
    );
    expect(r).toEqual({
      ok: true,
      valeur: { identifiant: 'awa', nom: 'Awa Diallo', sel: 'cd'.repeat(16), aMotDePasse: true, premierAcces: true, codeValide: '123456' },
    });
    if (r.ok) {
      expect(messageInvitationValidee(r.valeur)).toBe(
        'Invitation validée pour Awa Diallo. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
      );
      expect(messageInvitationValidee({ ...r.valeur, premierAcces: false })).toBe('Invitation validée pour Awa Diallo. Saisissez vos identifiants.');
    }
    const expiree = 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.';
    expect(lireReponseRejoindre({ ok: false, erreur: expiree }, '1')).toEqual({ ok: false, message: expiree });
    expect(lireReponseRejoindre({ ok: true, identifiant: 'awa' }, '1')).toEqual({ ok: false, message: M.codeRefuse });
    expect(lireReponseRejoindre({ ok: false, horsLigne: true, erreur: 'x' }, '1')).toEqual({ ok: false, message: M.reseauCode });
  });

  it('salt and login', () => {
    expect(lireReponseSel({ ok: true, sel_hex: 'ee'.repeat(16), a_mot_de_passe: false, premier_acces: false })).toMatchObject({
      ok: true,
      valeur: { aMotDePasse: false, premierAcces: false },
    });
    expect(lireReponseSel({ ok: false, erreur: 'Ce compte a été révoqué par le Propriétaire.' })).toEqual({
      ok: false,
      message: 'Ce compte a été révoqué par le Propriétaire.',
    });
    expect(lireReponseSel({ ok: false })).toEqual({ ok: false, message: M.compteIntrouvable });
    expect(lireReponseConnexion({ ok: true, token: 't', compte: { role: 'operateur' } })).toMatchObject({ ok: true });
    expect(lireReponseConnexion({ ok: true, token: '', compte: {} })).toEqual({ ok: false, message: M.connexionRefusee });
    expect(lireReponseConnexion({ ok: false, horsLigne: true, erreur: '' })).toEqual({ ok: false, message: M.reseauConnexion });
  });
});
