import { describe, expect, it, vi } from 'vitest';
import { baseDeTest } from '../../core/test-outils';
import type { BaseLocale } from '../../core/base-locale';
import { verifierJournal } from '../../core/journal';
import { hacherSecret, verifierPin } from '../identifiants';
import { MESSAGES_EQUIPE as M, type SaisieCollaborateur } from './equipe';
import { MESSAGES_INVITATION, type Invitation } from './invitations';
import { basculerActivation, creerCollaborateur, lireEquipe, reinviter, validerCodeInvitation } from './stockage-equipe';

const ctx = baseDeTest();
const ADRESSE = 'http://192.168.1.27:47820';
const proprietaire = { id: 'p', identifiant: 'Nadège', role: 'proprietaire', actif: true, nom_complet: 'Nadège Mbemba' };
const auteur = { identifiant: 'Nadège', role: 'proprietaire' };

const saisie = (s: Partial<SaisieCollaborateur> = {}): SaisieCollaborateur => ({
  nomComplet: '  Awa Diallo ',
  identifiant: '  Awa.D ',
  motDePasse: 'fil à coudre',
  pin: '024680',
  role: 'operateur',
  telephone: ' +242 06 123 45 67 ',
  ...s,
});

/** Everything the team actions touch, to compare before and after a refusal. */
async function instantane(base: BaseLocale) {
  return {
    comptes: await base.comptes.toArray(),
    meta: await base.meta.toArray(),
    journal: await base.journal.count(),
  };
}

async function avecProprietaire(): Promise<BaseLocale> {
  await ctx.base.comptes.add(proprietaire);
  return ctx.base;
}

async function creerAwa(base: BaseLocale, maintenant = Date.now) {
  const r = await creerCollaborateur(base, auteur, saisie(), ADRESSE, maintenant);
  if (!r.ok) throw new Error(r.message);
  return r;
}

describe('creerCollaborateur', () => {
  it('stores the account, its first invitation and the journal entry', async () => {
    const base = await avecProprietaire();
    const r = await creerAwa(base);
    expect(r.message).toBe(`Collaborateur créé (premier accès protégé). Invitation ${r.invitation!.code} valable 15 minutes prête.`);

    const compte = (await base.comptes.where('identifiant').equals('awa.d').first())!;
    expect(compte).toMatchObject({
      identifiant: 'awa.d',
      nom_affiche: 'awa.d',
      nom_complet: 'Awa Diallo',
      role: 'operateur',
      actif: true,
      premier_acces: true,
      telephone_whatsapp: '+242 06 123 45 67',
    });
    expect(compte.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(await verifierPin(compte, '024680')).toBe(true);
    expect(compte.mot_de_passe_hash_hex).toBe(await hacherSecret('fil à coudre', compte.sel_hex as string));

    const { invitations, comptes } = await lireEquipe(base);
    expect(comptes.map((c) => c.identifiant)).toEqual(r.comptes.map((c) => c.identifiant));
    expect(invitations).toEqual([r.invitation]);
    expect(r.invitation).toMatchObject({
      collaborateur_id: compte.id,
      identifiant: 'awa.d',
      nom_complet: 'Awa Diallo',
      telephone_whatsapp: '+242 06 123 45 67',
      lien_local: `${ADRESSE}/rejoindre-equipe?invite=${r.invitation!.code}`,
      statut: 'active',
    });
    const [entree] = await base.lireJournalRecent(1);
    expect(entree).toMatchObject({ utilisateur: 'Nadège', action: 'AJOUT_COLLABORATEUR', cible: 'awa.d', details: 'operateur' });
  });

  it.each([
    ['an empty name', { nomComplet: '   ' }, M.saisieIncomplete],
    ['an empty identifier', { identifiant: ' ' }, M.saisieIncomplete],
    ['a five-character password', { motDePasse: 'abcde' }, M.saisieIncomplete],
    ['a five-digit PIN', { pin: '02468' }, M.saisieIncomplete],
    ["the owner's identifier in capitals", { identifiant: ' NADÈGE ' }, M.identifiantExistant],
    ['the owner role', { role: 'proprietaire' }, M.roleInvalide],
  ])('refuses %s and stores nothing', async (_cas, modif, message) => {
    const base = await avecProprietaire();
    const avant = await instantane(base);
    expect(await creerCollaborateur(base, auteur, saisie(modif), ADRESSE)).toEqual({ ok: false, message });
    expect(await instantane(base)).toEqual(avant);
  });

  it('accepts a password of six spaces and refuses the same identifier again in other letter case', async () => {
    const base = await avecProprietaire();
    expect((await creerCollaborateur(base, auteur, saisie({ motDePasse: '      ' }), ADRESSE)).ok).toBe(true);
    const r = await creerCollaborateur(base, auteur, saisie({ identifiant: 'AWA.d' }), ADRESSE);
    expect(r).toEqual({ ok: false, message: M.identifiantExistant });
    expect(await base.comptes.count()).toBe(2);
  });

  it('creates one account when the form is sent twice at once', async () => {
    const base = await avecProprietaire();
    const [a, b] = await Promise.all([creerCollaborateur(base, auteur, saisie(), ADRESSE), creerCollaborateur(base, auteur, saisie(), ADRESSE)]);
    expect([a.ok, b.ok].sort()).toEqual([false, true]);
    expect(await base.comptes.count()).toBe(2);
    expect((await lireEquipe(base)).invitations).toHaveLength(1);
  });

  it.each([
    ['the account', (b: BaseLocale) => vi.spyOn(b.comptes, 'add')],
    ['the invitation list', (b: BaseLocale) => vi.spyOn(b.meta, 'put')],
    ['the journal entry', (b: BaseLocale) => vi.spyOn(b.journal, 'add')],
  ])('leaves nothing behind when writing %s fails', async (_cas, espion) => {
    const base = await avecProprietaire();
    const avant = await instantane(base);
    espion(base).mockRejectedValueOnce(new DOMException('Espace disque insuffisant', 'QuotaExceededError'));
    expect(await creerCollaborateur(base, auteur, saisie(), ADRESSE)).toEqual({ ok: false, message: M.echecCreation });
    vi.restoreAllMocks();
    expect(await instantane(base)).toEqual(avant);
    expect((await verifierJournal(base)).intact).toBe(true);
  });
});

describe('invitations on the principal device', () => {
  it('validates a code once, marks every copy used and journals in the invited name', async () => {
    const base = await avecProprietaire();
    const t0 = Date.now();
    const { invitation, compte } = await creerAwa(base, () => t0);
    const code = invitation!.code;
    // An older copy of the same code, already reserved by a join.
    const liste = (await lireEquipe(base)).invitations;
    await base.meta.put({ cle: 'invitations_equipe', valeur: [...liste, { ...invitation, statut: 'reservee' }] });

    const r = await validerCodeInvitation(base, auteur, ` ${code} `, () => t0 + 14 * 60_000 + 59_000);
    expect(r.message).toBe(`Invitation ${code} vérifiée et validée pour Awa Diallo (awa.d). Ce collaborateur peut se connecter.`);
    expect(r.ok && r.invitations.map((i) => (i as Invitation).statut)).toEqual(['consommee', 'consommee']);
    const [entree] = await base.lireJournalRecent(1);
    expect(entree).toMatchObject({ utilisateur: compte!.identifiant, action: 'INVITATION_VALIDEE', cible: code, details: '15min_ok' });

    const avant = await instantane(base);
    expect(await validerCodeInvitation(base, auteur, code, () => t0 + 60_000)).toEqual({
      ok: false,
      message: MESSAGES_INVITATION.dejaUtilisee,
    });
    expect(await instantane(base)).toEqual(avant);
  });

  it.each([
    ['a five-digit code', () => '12345', MESSAGES_INVITATION.codeInvalide],
    ['a code with spaces inside', () => '12 34 56', MESSAGES_INVITATION.codeInvalide],
    ['another code', (c: string) => String((Number(c) + 1) % 1e6).padStart(6, '0'), MESSAGES_INVITATION.introuvable],
    ['the code at 15 min + 1 ms', (c: string) => c, MESSAGES_INVITATION.expiree],
  ])('refuses %s with its message and changes nothing', async (_cas, taper, message) => {
    const base = await avecProprietaire();
    const t0 = Date.now();
    const { invitation } = await creerAwa(base, () => t0);
    const avant = await instantane(base);
    expect(await validerCodeInvitation(base, auteur, taper(invitation!.code), () => t0 + 15 * 60_000 + 1)).toEqual({
      ok: false,
      message,
    });
    expect(await instantane(base)).toEqual(avant);
  });

  it('re-invites an active collaborator in front of the earlier invitations, which stay unchanged', async () => {
    const base = await avecProprietaire();
    const { invitation: premiere, compte } = await creerAwa(base);
    const r = await reinviter(base, auteur, compte!.id, 'http://10.0.0.57:47820');
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    expect(r.message).toBe(`Nouvelle invitation 15 minutes générée pour Awa Diallo : code ${r.invitation!.code}.`);
    expect(r.invitations).toEqual([r.invitation, premiere]);
    expect(r.invitation!.lien_local).toBe(`http://10.0.0.57:47820/rejoindre-equipe?invite=${r.invitation!.code}`);
  });

  it('keeps the list unchanged when writing the new invitation fails', async () => {
    const base = await avecProprietaire();
    const { compte } = await creerAwa(base);
    const avant = await instantane(base);
    vi.spyOn(base.meta, 'put').mockRejectedValueOnce(new Error('disque plein'));
    expect(await reinviter(base, auteur, compte!.id, ADRESSE)).toEqual({ ok: false, message: M.echecInvitation });
    vi.restoreAllMocks();
    expect(await instantane(base)).toEqual(avant);
  });
});

describe('basculerActivation', () => {
  it('revokes and restores a collaborator, journalled, without touching newer hashes', async () => {
    const base = await avecProprietaire();
    const { compte } = await creerAwa(base);
    // The collaborator personalised the account meanwhile (brought back by the LAN server).
    await base.comptes.update(compte!.id, { sel_hex: 'ab'.repeat(16), pin_hash_hex: 'cd'.repeat(32), premier_acces: false });

    const r1 = await basculerActivation(base, auteur, compte!, false);
    expect(r1.message).toBe('Accès de awa.d révoqué immédiatement.');
    expect(await base.comptes.get(compte!.id)).toMatchObject({ actif: false, sel_hex: 'ab'.repeat(16), premier_acces: false });
    expect((await base.lireJournalRecent(1))[0]).toMatchObject({ action: 'REVOCATION_COLLAB', cible: 'awa.d', details: 'operateur' });

    // A second click on the stale row changes nothing more.
    const n = await base.journal.count();
    expect((await basculerActivation(base, auteur, compte!, false)).ok).toBe(true);
    expect(await base.journal.count()).toBe(n);
    expect(await reinviter(base, auteur, compte!.id, ADRESSE)).toEqual({ ok: false, message: M.compteRevoque });

    const r2 = await basculerActivation(base, auteur, compte!, true);
    expect(r2.message).toBe('Compte awa.d réactivé.');
    expect((await base.comptes.get(compte!.id))?.actif).toBe(true);
    expect((await base.lireJournalRecent(1))[0]).toMatchObject({ action: 'REACTIVATION_COLLAB', cible: 'awa.d' });
  });

  it('never revokes the owner, and keeps the account when the write fails', async () => {
    const base = await avecProprietaire();
    const { compte } = await creerAwa(base);
    const avant = await instantane(base);
    expect(await basculerActivation(base, auteur, proprietaire, false)).toEqual({ ok: false, message: M.proprietaireIntouchable });
    vi.spyOn(base.journal, 'add').mockRejectedValueOnce(new Error('disque plein'));
    expect(await basculerActivation(base, auteur, compte!, false)).toEqual({ ok: false, message: M.echecActivation('awa.d') });
    vi.restoreAllMocks();
    expect(await instantane(base)).toEqual(avant);
  });
});

describe('rights', () => {
  it.each(['gestionnaire', 'operateur', 'lecteur'])('refuses every team action to a %s', async (role) => {
    const base = await avecProprietaire();
    const { compte, invitation } = await creerAwa(base);
    const intrus = { identifiant: 'intrus', role };
    const avant = await instantane(base);
    const refus = { ok: false, message: M.droitRefuse };
    expect(await creerCollaborateur(base, intrus, saisie({ identifiant: 'autre' }), ADRESSE)).toEqual(refus);
    expect(await reinviter(base, intrus, compte!.id, ADRESSE)).toEqual(refus);
    expect(await basculerActivation(base, intrus, compte!, false)).toEqual(refus);
    expect(await validerCodeInvitation(base, intrus, invitation!.code)).toEqual(refus);
    expect(await instantane(base)).toEqual(avant);
  });
});
