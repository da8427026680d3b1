// Team writes on the principal device's store. Each action writes its account,
// invitation list and journal entry in one transaction: a failed write leaves
// the store as it was and comes back as a French message, never half done.
import type { BaseLocale } from '../../core/base-locale';
import { journaliser } from '../../core/journal';
import { droitsDuRole } from '../../core/roles';
import type { CompteStocke } from '../../core/types-base';
import { nouvelUuid } from '../../platform/aleatoire';
import { horodatageIso } from '../../platform/horloge';
import { genererSelHex, hacherSecret, type Compte } from '../identifiants';
import { MESSAGES_EQUIPE as M, identifiantPris, normaliserIdentifiant, verifierSaisie, type SaisieCollaborateur } from './equipe';
import {
  CLE_INVITATIONS,
  MESSAGES_INVITATION,
  ajouterInvitation,
  consommerInvitations,
  creerInvitation,
  estCodeInvitation,
  listeInvitations,
  trouverInvitation,
  validerInvitation,
  type Invitation,
} from './invitations';

/** Accounts in the store's order and the invitation list, as they stand after the action. */
export interface EtatEquipe {
  comptes: CompteStocke[];
  invitations: unknown[];
}

export type ResultatEquipe =
  | ({ ok: true; message: string; invitation?: Invitation; compte?: CompteStocke } & EtatEquipe)
  | { ok: false; message: string };

/** Who acts: the account unlocked on the principal device. */
export type Auteur = Pick<CompteStocke, 'identifiant' | 'role'>;

/** A refusal found inside a transaction: thrown to abort it, turned back into its message. */
class Refus extends Error {}

const refus = (message: string): ResultatEquipe => ({ ok: false, message });

async function lireInvitations(base: BaseLocale): Promise<unknown[]> {
  return listeInvitations((await base.meta.get(CLE_INVITATIONS))?.valeur);
}

async function ecrireInvitations(base: BaseLocale, liste: unknown[]): Promise<void> {
  await base.meta.put({ cle: CLE_INVITATIONS, valeur: liste });
}

export async function lireEquipe(base: BaseLocale): Promise<EtatEquipe> {
  return base.transaction('r', [base.comptes, base.meta], async () => ({
    comptes: await base.comptes.toArray(),
    invitations: await lireInvitations(base),
  }));
}

/** Runs the writes; a Refus keeps its message, any other failure gives `echec`. */
async function executer(
  base: BaseLocale,
  echec: string,
  ecrire: () => Promise<Omit<Extract<ResultatEquipe, { ok: true }>, keyof EtatEquipe | 'ok'>>,
): Promise<ResultatEquipe> {
  try {
    return await base.transaction('rw', [base.comptes, base.meta, base.journal], async () => {
      const r = await ecrire();
      return { ok: true as const, ...r, comptes: await base.comptes.toArray(), invitations: await lireInvitations(base) };
    });
  } catch (e) {
    return refus(e instanceof Refus ? e.message : echec);
  }
}

const peutGerer = (auteur: Auteur) => droitsDuRole(auteur.role).peutGererEquipe;

/**
 * Creates a collaborator on first access with its first invitation. The
 * checks run first, then both derivations (Web Crypto cannot run inside an
 * IndexedDB transaction), then one transaction writes the account, the list
 * and the "AJOUT_COLLABORATEUR" entry, checking the identifier again so a
 * double submission cannot create it twice.
 */
export async function creerCollaborateur(
  base: BaseLocale,
  auteur: Auteur,
  saisie: SaisieCollaborateur,
  adresseBase: string,
  maintenantMs: () => number = Date.now,
): Promise<ResultatEquipe> {
  if (!peutGerer(auteur)) return refus(M.droitRefuse);
  let comptes: CompteStocke[];
  try {
    comptes = await base.comptes.toArray();
  } catch {
    return refus(M.echecCreation);
  }
  const probleme = verifierSaisie(saisie, comptes);
  if (probleme) return refus(probleme);

  const identifiant = normaliserIdentifiant(saisie.identifiant);
  let compte: Compte;
  try {
    const sel = genererSelHex();
    compte = {
      id: nouvelUuid(),
      identifiant,
      nom_affiche: identifiant,
      nom_complet: saisie.nomComplet.trim(),
      role: saisie.role,
      sel_hex: sel,
      pin_hash_hex: await hacherSecret(saisie.pin, sel),
      mot_de_passe_hash_hex: await hacherSecret(saisie.motDePasse, sel),
      actif: true,
      premier_acces: true,
      telephone_whatsapp: saisie.telephone.trim(),
      cree_le: horodatageIso(new Date(maintenantMs())),
    };
  } catch {
    return refus(M.echecCreation);
  }
  const invitation = creerInvitation(compte, adresseBase, maintenantMs());

  return executer(base, M.echecCreation, async () => {
    if (identifiantPris(await base.comptes.toArray(), identifiant)) throw new Refus(M.identifiantExistant);
    await base.comptes.add(compte);
    await ecrireInvitations(base, ajouterInvitation(await lireInvitations(base), invitation));
    await journaliser(base, auteur.identifiant, 'AJOUT_COLLABORATEUR', identifiant, compte.role);
    return { message: M.cree(invitation.code), invitation, compte };
  });
}

/** A new 15-minute invitation for an active collaborator; earlier ones stay as they are. */
export async function reinviter(
  base: BaseLocale,
  auteur: Auteur,
  compteId: string,
  adresseBase: string,
  maintenantMs: () => number = Date.now,
): Promise<ResultatEquipe> {
  if (!peutGerer(auteur)) return refus(M.droitRefuse);
  return executer(base, M.echecInvitation, async () => {
    const compte = await base.comptes.get(compteId);
    if (!compte) throw new Refus(M.compteIntrouvable);
    if (compte.role === 'proprietaire') throw new Refus(M.proprietaireIntouchable);
    if (compte.actif === false) throw new Refus(M.compteRevoque);
    const invitation = creerInvitation(compte, adresseBase, maintenantMs());
    await ecrireInvitations(base, ajouterInvitation(await lireInvitations(base), invitation));
    const nom = typeof compte.nom_complet === 'string' ? compte.nom_complet : compte.identifiant;
    return { message: M.reinvite(nom, invitation.code), invitation, compte };
  });
}

/**
 * Revokes or restores a collaborator. Only `actif` changes, on the account as
 * it is now in the store: the row on screen may predate new hashes brought
 * back by the LAN server, which must not be overwritten. The state asked for
 * is set, not toggled, so a second click on a stale row changes nothing.
 */
export async function basculerActivation(
  base: BaseLocale,
  auteur: Auteur,
  cible: Pick<CompteStocke, 'id' | 'identifiant'>,
  actif: boolean,
): Promise<ResultatEquipe> {
  if (!peutGerer(auteur)) return refus(M.droitRefuse);
  return executer(base, M.echecActivation(cible.identifiant), async () => {
    const compte = await base.comptes.get(cible.id);
    if (!compte) throw new Refus(M.compteIntrouvable);
    if (compte.role === 'proprietaire') throw new Refus(M.proprietaireIntouchable);
    if ((compte.actif !== false) !== actif) {
      await base.comptes.update(compte.id, { actif });
      await journaliser(base, auteur.identifiant, actif ? 'REACTIVATION_COLLAB' : 'REVOCATION_COLLAB', compte.identifiant, compte.role);
    }
    return { message: actif ? M.reactive(compte.identifiant) : M.revoque(compte.identifiant), compte: { ...compte, actif } };
  });
}

/**
 * Checks a code on the principal device and marks every invitation with it
 * as used, journalled in the invited collaborator's name.
 */
export async function validerCodeInvitation(
  base: BaseLocale,
  auteur: Auteur,
  codeSaisi: string,
  maintenantMs: () => number = Date.now,
): Promise<ResultatEquipe> {
  if (!peutGerer(auteur)) return refus(M.droitRefuse);
  const code = String(codeSaisi ?? '').trim();
  if (!estCodeInvitation(code)) return refus(MESSAGES_INVITATION.codeInvalide);
  return executer(base, M.echecValidation, async () => {
    const liste = await lireInvitations(base);
    const invitation = trouverInvitation(liste, code);
    const validite = validerInvitation(invitation, code, maintenantMs());
    if (!validite.valide) throw new Refus(validite.raison);
    await ecrireInvitations(base, consommerInvitations(liste, code));
    await journaliser(base, invitation!.identifiant, 'INVITATION_VALIDEE', code, '15min_ok');
    return { message: M.valide(code, invitation!.nom_complet, invitation!.identifiant), invitation };
  });
}
