// The join screen's rules, without the screen: the invitation code, the
// sign-in checks in the order the user meets them, the first-access
// personalisation, and what each answer of the principal means.
import { estPinValide, longueurTexte } from '../../access/identifiants';
import type { HorsLigne, Json } from './client';

export const MESSAGES_CONNEXION = {
  codeInvalide: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.",
  codeRefuse: "Code d'invitation refusé par l'appareil maître.",
  reseauCode: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  identifiantVide: 'Saisissez votre identifiant collaborateur.',
  pinInvalide: 'Saisissez votre code PIN à 6 chiffres.',
  compteIntrouvable: "Compte collaborateur introuvable sur l'appareil maître.",
  premierAccesIncomplet:
    'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
  motDePasseVide: 'Saisissez votre mot de passe.',
  nouveauMdpCourt: 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.',
  confirmationMdp: 'La confirmation du nouveau mot de passe ne correspond pas.',
  mdpIdentique: 'Choisissez un mot de passe différent du mot de passe initial.',
  nouveauPinInvalide: 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.',
  confirmationPin: 'La confirmation du nouveau PIN ne correspond pas.',
  pinIdentique: 'Choisissez un PIN personnel différent du PIN initial.',
  connexionRefusee: "Connexion refusée par l'appareil maître.",
  reseauConnexion: "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
} as const;

const M = MESSAGES_CONNEXION;

/** What the join or salt step taught about the account. */
export interface CompteConnu {
  identifiant?: string;
  nom?: string;
  sel: string;
  aMotDePasse: boolean;
  premierAcces: boolean;
  /** The invitation code accepted by the principal, else empty. */
  codeValide: string;
}

export interface SaisieConnexion {
  identifiant: string;
  pin: string;
  motDePasse: string;
  nouveauMotDePasse: string;
  confirmationMotDePasse: string;
  nouveauPin: string;
  confirmationPin: string;
}

export type Verdict<T> = { ok: true; valeur: T } | { ok: false; message: string };

/** The code as typed, trimmed, or the message when it is not six digits. */
export function verifierCode(saisi: string): Verdict<string> {
  const code = String(saisi ?? '').trim();
  return /^[0-9]{6}$/.test(code) ? { ok: true, valeur: code } : { ok: false, message: M.codeInvalide };
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The answer to `/api/wifi/rejoindre`: the account to sign in to, or the message to show. */
export function lireReponseRejoindre(r: Json | HorsLigne, code: string): Verdict<CompteConnu> {
  if (r.horsLigne === true) return { ok: false, message: M.reseauCode };
  if (r.ok !== true || !texte(r.identifiant) || !texte(r.sel_hex)) {
    return { ok: false, message: texte(r.erreur) || M.codeRefuse };
  }
  return {
    ok: true,
    valeur: {
      identifiant: texte(r.identifiant),
      nom: texte(r.nom_complet) || texte(r.identifiant),
      sel: texte(r.sel_hex),
      aMotDePasse: r.a_mot_de_passe === true,
      premierAcces: r.premier_acces === true,
      codeValide: code,
    },
  };
}

/** The information line once a code is accepted. */
export const messageInvitationValidee = (c: CompteConnu): string =>
  c.premierAcces
    ? `Invitation validée pour ${c.nom}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
    : `Invitation validée pour ${c.nom}. Saisissez vos identifiants.`;

/** The answer to `/api/wifi/salt`. */
export function lireReponseSel(r: Json | HorsLigne, codeValide = ''): Verdict<CompteConnu> {
  if (r.horsLigne === true) return { ok: false, message: M.reseauConnexion };
  if (r.ok !== true || !texte(r.sel_hex)) return { ok: false, message: texte(r.erreur) || M.compteIntrouvable };
  return {
    ok: true,
    valeur: { sel: texte(r.sel_hex), aMotDePasse: r.a_mot_de_passe === true, premierAcces: r.premier_acces === true, codeValide },
  };
}

/** Step 1, before anything is asked of the principal. */
export function verifierIdentifiantEtPin(s: Pick<SaisieConnexion, 'identifiant' | 'pin'>): Verdict<string> {
  const identifiant = String(s.identifiant ?? '').trim().toLowerCase();
  if (!identifiant) return { ok: false, message: M.identifiantVide };
  if (!estPinValide(s.pin)) return { ok: false, message: M.pinInvalide };
  return { ok: true, valeur: identifiant };
}

/**
 * Once the salt is known: at a first access just discovered with the new
 * secrets still empty, the user is asked for them first (nothing is wrong
 * yet); then the password, then the six first-access rules in their order.
 */
export function verifierSecrets(s: SaisieConnexion, compte: CompteConnu, selVientDArriver: boolean): string | null {
  if (selVientDArriver && compte.premierAcces && (!s.nouveauMotDePasse || !s.nouveauPin)) return M.premierAccesIncomplet;
  if (compte.aMotDePasse && !s.motDePasse) return M.motDePasseVide;
  if (!compte.premierAcces) return null;
  if (longueurTexte(s.nouveauMotDePasse) < 6) return M.nouveauMdpCourt;
  if (s.confirmationMotDePasse !== s.nouveauMotDePasse) return M.confirmationMdp;
  if (compte.aMotDePasse && s.nouveauMotDePasse === s.motDePasse) return M.mdpIdentique;
  if (!estPinValide(s.nouveauPin)) return M.nouveauPinInvalide;
  if (s.confirmationPin !== s.nouveauPin) return M.confirmationPin;
  if (s.nouveauPin === s.pin) return M.pinIdentique;
  return null;
}

/** A signed-in session: the token, the account view and the organisation settings as sent. */
export interface SessionOuverte {
  token: string;
  compte: Json;
  structure: unknown;
}

/** The answer to `/api/wifi/login`. */
export function lireReponseConnexion(r: Json | HorsLigne): Verdict<SessionOuverte> {
  if (r.horsLigne === true) return { ok: false, message: M.reseauConnexion };
  const compte = r.compte;
  if (r.ok !== true || !texte(r.token) || typeof compte !== 'object' || compte === null) {
    return { ok: false, message: texte(r.erreur) || M.connexionRefusee };
  }
  return { ok: true, valeur: { token: texte(r.token), compte: compte as Json, structure: r.structure } };
}
