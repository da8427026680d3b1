// Account credentials: the hash format shared by this device, the secondary
// devices and the LAN server, and the creation of the owner account.
import type { BaseLocale } from '../core/base-locale';
import { baseLocale } from '../core/base-locale';
import { ITERATIONS_PBKDF2 } from '../core/application';
import { journaliser } from '../core/journal';
import { ecrireStructure, type Structure } from '../core/structure';
import type { CompteStocke } from '../core/types-base';
import { enHex, nouvelUuid, octetsAleatoires } from '../platform/aleatoire';
import { horodatageIso } from '../platform/horloge';
import { pbkdf2Sha256 } from './pbkdf2';

export const DELAI_VERROUILLAGE_MS = 900_000;
export const DELAI_SESSION_WIFI_MS = 300_000;
export const DUREE_INVITATION_MS = 900_000;

export const MESSAGE_IDENTIFIANT_OBLIGATOIRE = "L'identifiant Propriétaire est obligatoire.";
export const MESSAGE_PIN_SIX_CHIFFRES = 'Le code PIN doit comporter exactement 6 chiffres.';
export const MESSAGE_PROPRIETAIRE_EXISTANT = 'Un compte Propriétaire existe déjà sur cet appareil.';

/** Account fields this feature writes; collaborators add the optional ones. */
export interface Compte extends CompteStocke {
  nom_affiche: string;
  nom_complet: string;
  sel_hex: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex?: string;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  cree_le: string;
}

/** Bytes as lowercase hex, two digits per byte. */
export function octetsEnHex(octets: Uint8Array): string {
  return enHex(octets);
}

/** Hex text back to bytes; anything that is not whole pairs of hex digits is refused. */
export function hexEnOctets(hex: string): Uint8Array {
  if (hex.length % 2 !== 0 || !/^[0-9a-fA-F]*$/.test(hex)) {
    throw new Error('Valeur hexadécimale invalide.');
  }
  const octets = new Uint8Array(hex.length / 2);
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(i * 2, i * 2 + 2), 16);
  return octets;
}

export function estPinValide(pin: unknown): pin is string {
  return typeof pin === 'string' && /^[0-9]{6}$/.test(pin);
}

/** What every PIN field keeps of a typed text: its digits, at most six. */
export function filtrerPin(saisie: string): string {
  return saisie.replace(/[^0-9]/g, '').slice(0, 6);
}

/** Length in characters as the user sees them (an accented letter or emoji counts once). */
export function longueurTexte(texte: string): number {
  return Array.from(texte).length;
}

export function genererSelHex(): string {
  return enHex(octetsAleatoires(16));
}

const encodeur = new TextEncoder();

/**
 * PBKDF2-HMAC-SHA-256 of the secret's UTF-8 bytes exactly as typed, with the
 * 16-byte salt given as 32 hex characters; 64 lowercase hex characters out.
 * Never blocks the window: Web Crypto runs off the page's thread, and the
 * fallback yields to the event loop between short stretches.
 */
export async function hacherSecret(secret: string, selHex: string, iterations: number = ITERATIONS_PBKDF2): Promise<string> {
  if (typeof selHex !== 'string' || !/^[0-9a-fA-F]{32}$/.test(selHex)) throw new Error('Sel de compte invalide.');
  if (!Number.isSafeInteger(iterations) || iterations < 1) throw new Error('Nombre d’itérations invalide.');
  return enHex(await pbkdf2Sha256(encodeur.encode(secret), hexEnOctets(selHex), iterations));
}

export async function verifierPin(compte: Readonly<Record<string, unknown>>, pin: string): Promise<boolean> {
  const { sel_hex, pin_hash_hex } = compte;
  if (typeof sel_hex !== 'string' || typeof pin_hash_hex !== 'string') return false;
  return (await hacherSecret(pin, sel_hex)) === pin_hash_hex;
}

/**
 * Stores the owner account, the organisation settings and the "INITIALISATION"
 * audit entry, all or nothing (hashing first: an await on Web Crypto inside the
 * transaction would let it commit early). Refuses a second owner, so a double
 * submission or a second window cannot create two. Opening the session is the
 * caller's (ouvrirSession).
 */
export async function creerProprietaire(
  identifiant: string,
  pin: string,
  structure: Structure,
  base: BaseLocale = baseLocale(),
): Promise<Compte> {
  const id = String(identifiant ?? '').trim();
  if (!id) throw new Error(MESSAGE_IDENTIFIANT_OBLIGATOIRE);
  if (!estPinValide(pin)) throw new Error(MESSAGE_PIN_SIX_CHIFFRES);

  const sel = genererSelHex();
  const compte: Compte = {
    id: nouvelUuid(),
    identifiant: id,
    nom_affiche: id,
    nom_complet: structure.signataireNom.trim() || id,
    role: 'proprietaire',
    sel_hex: sel,
    pin_hash_hex: await hacherSecret(pin, sel),
    actif: true,
    cree_le: horodatageIso(),
  };
  await base.transaction('rw', [base.comptes, base.parametres, base.journal], async () => {
    if ((await base.comptes.count()) > 0) throw new Error(MESSAGE_PROPRIETAIRE_EXISTANT);
    await base.comptes.add(compte);
    await ecrireStructure(base, structure);
    await journaliser(base, id, 'INITIALISATION', 'appareil_maitre', structure.nomOrganisme);
  });
  return compte;
}

export interface HashesPremierAcces {
  pin_hash_hex: string;
  mot_de_passe_hash_hex: string;
  nouveau_sel_hex: string;
  nouveau_pin_hash_hex: string;
  nouveau_mdp_hash_hex: string;
}

/**
 * Hashes of a collaborator login from a secondary device: the typed PIN and
 * password with the current salt, and, when a new PIN is given, the new PIN and
 * password with a fresh salt. Values not computed are empty. One derivation at
 * a time.
 */
export async function preparerPremierAcces(
  selCourant: string,
  pin: string,
  motDePasse: string,
  nouveauPin?: string,
  nouveauMotDePasse?: string,
): Promise<HashesPremierAcces> {
  const r: HashesPremierAcces = {
    pin_hash_hex: await hacherSecret(pin, selCourant),
    mot_de_passe_hash_hex: motDePasse ? await hacherSecret(motDePasse, selCourant) : '',
    nouveau_sel_hex: '',
    nouveau_pin_hash_hex: '',
    nouveau_mdp_hash_hex: '',
  };
  if (estPinValide(nouveauPin)) {
    r.nouveau_sel_hex = genererSelHex();
    r.nouveau_pin_hash_hex = await hacherSecret(nouveauPin, r.nouveau_sel_hex);
    if (typeof nouveauMotDePasse === 'string' && longueurTexte(nouveauMotDePasse) >= 6) {
      r.nouveau_mdp_hash_hex = await hacherSecret(nouveauMotDePasse, r.nouveau_sel_hex);
    }
  }
  return r;
}
