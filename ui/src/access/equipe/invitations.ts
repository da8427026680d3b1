// Team invitations: the six-digit code, the list kept on the principal device,
// the expiry rule and the message sent to the collaborator. Pure functions:
// the store writes live in stockage-equipe.ts.
import { horodatageIso } from '../../platform/horloge';
import { DUREE_INVITATION_MS } from '../identifiants';

export const CLE_INVITATIONS = 'invitations_equipe';
export const NB_INVITATIONS_MAX = 30;
export const CHEMIN_REJOINDRE = '/rejoindre-equipe';
export const WIFI_PAR_DEFAUT = "le réseau Wi-Fi de l'équipe";

export type StatutInvitation = 'active' | 'reservee' | 'expiree' | 'consommee';

export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: StatutInvitation | string;
}

export const MESSAGES_INVITATION = {
  codeInvalide: "Saisissez le code d'invitation à 6 chiffres.",
  introuvable: 'Aucun code d\'invitation correspondant trouvé sur cet appareil maître.',
  dejaUtilisee: 'Cette invitation a déjà été utilisée.',
  expiree: 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.',
} as const;

// ---- the code ----------------------------------------------------------------

const UN_MILLION = 1_000_000;
// Largest multiple of a million below 2³²: draws at or above it are thrown
// away, so every code from 000000 to 999999 is equally likely.
const LIMITE_TIRAGE = Math.floor(2 ** 32 / UN_MILLION) * UN_MILLION;

/** One unsigned 32-bit integer from the platform's secure random source. */
export function tirerUint32(): number {
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

/** Six decimal digits, leading zeros kept. */
export function genererCodeInvitation(tirer: () => number = tirerUint32): string {
  let n = tirer();
  while (n >= LIMITE_TIRAGE) n = tirer();
  return String(n % UN_MILLION).padStart(6, '0');
}

export const estCodeInvitation = (code: unknown): code is string => typeof code === 'string' && /^[0-9]{6}$/.test(code);

// ---- the link ----------------------------------------------------------------

export interface ServeurPourInvitation {
  actif: boolean;
  url_base: string;
}

/** Address the page itself is served from; a custom scheme may report a "null" origin. */
function adressePage(): string {
  if (typeof location === 'undefined') return '';
  return location.origin && location.origin !== 'null' ? location.origin : `${location.protocol}//${location.host}`;
}

/**
 * Base of the invitation links: the LAN server's address while it runs, else
 * the address of this page; never with a trailing slash.
 */
export function baseInvitation(serveur?: ServeurPourInvitation | null, page: string = adressePage()): string {
  const lan = serveur?.actif ? String(serveur.url_base ?? '').trim() : '';
  return (lan || page).replace(/\/+$/, '');
}

export function lienInvitation(adresseBase: string, code: string): string {
  return `${adresseBase.replace(/\/+$/, '')}${CHEMIN_REJOINDRE}?invite=${code}`;
}

// ---- the list ----------------------------------------------------------------

export interface InvitePour {
  id: string;
  identifiant: string;
  nom_complet?: unknown;
  telephone_whatsapp?: unknown;
}

export function creerInvitation(
  compte: InvitePour,
  adresseBase: string,
  maintenantMs: number = Date.now(),
  code: string = genererCodeInvitation(),
): Invitation {
  const expire = maintenantMs + DUREE_INVITATION_MS;
  return {
    code,
    collaborateur_id: compte.id,
    identifiant: compte.identifiant,
    nom_complet: typeof compte.nom_complet === 'string' ? compte.nom_complet : compte.identifiant,
    telephone_whatsapp: typeof compte.telephone_whatsapp === 'string' ? compte.telephone_whatsapp : '',
    lien_local: lienInvitation(adresseBase, code),
    cree_le: horodatageIso(new Date(maintenantMs)),
    expire_le: horodatageIso(new Date(expire)),
    expire_le_ms: expire,
    statut: 'active',
  };
}

/** The stored list, whatever was stored: anything but a list reads as empty. */
export function listeInvitations(valeur: unknown): unknown[] {
  return Array.isArray(valeur) ? valeur : [];
}

/**
 * The new invitation first, then the earlier ones, 30 at most. Entries the LAN
 * server wrote are kept as they are.
 */
export function ajouterInvitation(liste: readonly unknown[], invitation: Invitation): unknown[] {
  return [invitation, ...liste].slice(0, NB_INVITATIONS_MAX);
}

export function estInvitation(x: unknown): x is Invitation {
  return typeof x === 'object' && x !== null && typeof (x as Invitation).code === 'string';
}

/** The newest invitation carrying this code. */
export function trouverInvitation(liste: readonly unknown[], code: string): Invitation | undefined {
  return liste.find((x): x is Invitation => estInvitation(x) && x.code === code);
}

/** Expiry instant: `expire_le`, or `expire_le_ms` when the text cannot be read. */
export function instantExpiration(invitation: Pick<Invitation, 'expire_le' | 'expire_le_ms'>): number {
  const t = Date.parse(String(invitation.expire_le ?? ''));
  if (Number.isFinite(t)) return t;
  const ms = Number(invitation.expire_le_ms);
  return Number.isFinite(ms) ? ms : Number.NEGATIVE_INFINITY;
}

export type ValiditeInvitation = { valide: true } | { valide: false; raison: string };

/** Used first, then expired: an invitation is expired only once the time is past `expire_le`. */
export function validerInvitation(invitation: Invitation | undefined, code: string, maintenantMs: number = Date.now()): ValiditeInvitation {
  if (!invitation || invitation.code !== code) return { valide: false, raison: MESSAGES_INVITATION.introuvable };
  if (invitation.statut === 'consommee') return { valide: false, raison: MESSAGES_INVITATION.dejaUtilisee };
  if (maintenantMs > instantExpiration(invitation)) return { valide: false, raison: MESSAGES_INVITATION.expiree };
  return { valide: true };
}

/** Every invitation with this code marked used; the others untouched. */
export function consommerInvitations(liste: readonly unknown[], code: string): unknown[] {
  return liste.map((x) => (estInvitation(x) && x.code === code ? { ...x, statut: 'consommee' } : x));
}

// ---- the message -------------------------------------------------------------

/** "HH:MM" in local time. */
export function heureMinute(instantMs: number): string {
  const d = new Date(instantMs);
  return `${String(d.getHours()).padStart(2, '0')}:${String(d.getMinutes()).padStart(2, '0')}`;
}

/** The text sent to the collaborator; `*…*` is bold in WhatsApp. */
export function messageInvitation(nomApplication: string, invitation: Invitation, nomWifi: string, invitant: string): string {
  const wifi = String(nomWifi ?? '').trim() || WIFI_PAR_DEFAUT;
  return [
    "*KORVEL | Invitation à rejoindre l'équipe*",
    '',
    `Bonjour *${invitation.nom_complet}*,`,
    '',
    `Votre accès collaborateur à *${nomApplication}* est prêt.`,
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${wifi}. L'appareil maître doit être allumé et le partage local actif.`,
    '',
    '*2. Ouvrez votre invitation*',
    invitation.lien_local,
    `Code d'invitation : *${invitation.code}*`,
    `Valable jusqu'à *${heureMinute(instantExpiration(invitation))}*, soit 15 minutes après sa génération.`,
    '',
    '*3. Connectez-vous à votre compte*',
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${invitation.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    '',
    `Si votre invitation a expiré, demandez-en une nouvelle à ${invitant}.`,
  ].join('\n');
}
