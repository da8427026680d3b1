import { describe, expect, it } from 'vitest';
import { ligneCompte, verifierSaisie, MESSAGES_EQUIPE as M } from './equipe';

describe('ligneCompte', () => {
  it.each([
    ['the owner', { role: 'proprietaire', actif: true }, null, 'Actif', []],
    ['a new collaborator', { role: 'operateur', actif: true, premier_acces: true }, 'À personnaliser', 'Actif', ['inviter', 'revoquer']],
    ['a personalised collaborator', { role: 'lecteur', actif: true, premier_acces: false }, 'Personnalisé', 'Actif', ['inviter', 'revoquer']],
    ['a revoked collaborator', { role: 'gestionnaire', actif: false, premier_acces: true }, 'À personnaliser', 'Révoqué', ['reactiver']],
  ])('%s', (_cas, compte, premierAcces, statut, actions) => {
    const l = ligneCompte(compte);
    expect([l.premierAcces?.texte ?? null, l.statut.texte, l.actions]).toEqual([premierAcces, statut, actions]);
    expect(l.maitre).toBe(compte.role === 'proprietaire');
  });
});

describe('verifierSaisie', () => {
  const ok = { nomComplet: 'Awa', identifiant: 'awa', motDePasse: 'éèàùç€', pin: '000000', role: 'lecteur', telephone: '' };
  it.each([
    ['six accented characters and PIN 000000', {}, null],
    ['a password of five emoji-free characters', { motDePasse: 'abcde' }, M.saisieIncomplete],
    ['a PIN with a letter', { pin: '12345a' }, M.saisieIncomplete],
    ['an identifier taken in other case and with spaces', { identifiant: '  OWNER ' }, M.identifiantExistant],
  ])('%s', (_cas, modif, attendu) => {
    expect(verifierSaisie({ ...ok, ...modif }, [{ identifiant: 'Owner' }])).toBe(attendu);
  });
});
