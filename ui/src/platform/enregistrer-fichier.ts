// Saving a produced file for the user: through the host into the Documents
// folder when the application runs in its own window, else as a browser
// download (a collaborator's phone or tablet).

import { cederLaMain } from './ceder';
import { envoyerHote, hotePresent, hotePrendCorps, hotePrendOctets, invoquerHote } from './hote';

export const NOM_APPLICATION = 'KORVEL Vestora';

export interface ResultatFichier {
  ok: boolean;
  chemin?: string;
  message: string;
}

/** Application folder name: accents removed, letters, digits, blanks, _ and - kept. */
export function nomDossierApp(nom: string = NOM_APPLICATION): string {
  const propre = nom
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9 _-]/g, '')
    .trim();
  return propre || 'KORVEL';
}

const texteErreur = (e: unknown): string => (e instanceof Error ? e.message : String(e));

/** UTF-8 text to Base64 (CSV and JSON exports). */
export function texteVersBase64(texte: string): string {
  return octetsVersBase64(new TextEncoder().encode(texte));
}

function base64VersOctets(b64: string): Uint8Array<ArrayBuffer> {
  const binaire = atob(b64);
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

/** Bytes to Base64, in pieces small enough for String.fromCharCode's argument list. */
export function octetsVersBase64(octets: Uint8Array): string {
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) {
    binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  }
  return btoa(binaire);
}

/**
 * A file's content: its bytes, a Blob, its bytes in consecutive parts (a
 * large file built piece by piece, never joined), or (the first form, kept
 * for the small documents) its Base64 text.
 */
export type ContenuFichier = string | Uint8Array | Blob | readonly Uint8Array[];

export interface OptionsEnregistrement {
  /** Share of the file handed to the host, 0…1. */
  progression?: (fraction: number) => void;
}

/**
 * Bytes per chunk sent to the host. A chunk is one small bridge message or
 * request, so neither the page nor the host ever carries the whole file at
 * once, and the page paints between chunks (larger request bodies froze the
 * page longer for no gain in total time). Under the host's own limit of 8 MiB.
 */
export const TAILLE_MORCEAU = 2 << 20;
/** Base64 texts up to this length still go in one message, as they always did. */
const SEUIL_BASE64 = 4 << 20;

/** [start, end) of each chunk of `taille` bytes; an empty file has none. */
export function tranches(taille: number, morceau = TAILLE_MORCEAU): Array<[number, number]> {
  const liste: Array<[number, number]> = [];
  for (let debut = 0; debut < taille; debut += morceau) liste.push([debut, Math.min(taille, debut + morceau)]);
  return liste;
}

/** [debut, fin) of consecutive parts, copied into one buffer. */
function copierParties(parties: readonly Uint8Array[], debut: number, fin: number): Uint8Array {
  const sortie = new Uint8Array(fin - debut);
  let decalage = 0;
  for (const partie of parties) {
    const a = Math.max(debut, decalage);
    const b = Math.min(fin, decalage + partie.length);
    if (a < b) sortie.set(partie.subarray(a - decalage, b - decalage), a - debut);
    decalage += partie.length;
    if (decalage >= fin) break;
  }
  return sortie;
}

/** A fresh copy of [debut, fin): a view on a larger buffer would carry all of it across the bridge. */
async function lireTranche(contenu: Uint8Array | Blob | readonly Uint8Array[], debut: number, fin: number): Promise<Uint8Array> {
  if (ArrayBuffer.isView(contenu)) return contenu.slice(debut, fin);
  if (Array.isArray(contenu)) return copierParties(contenu, debut, fin);
  const partie = (contenu as Blob).slice(debut, fin);
  if (typeof partie.arrayBuffer === 'function') return new Uint8Array(await partie.arrayBuffer());
  return new Uint8Array(
    await new Promise<ArrayBuffer>((ok, ko) => {
      const lecteur = new FileReader();
      lecteur.onload = () => ok(lecteur.result as ArrayBuffer);
      lecteur.onerror = () => ko(lecteur.error ?? new Error('Lecture du fichier impossible'));
      lecteur.readAsArrayBuffer(partie);
    }),
  );
}

/** Base64 text cut on 4-character boundaries: each piece decodes on its own. */
function decoupageBase64(b64: string): Array<[number, number]> {
  return tranches(tailleUtileBase64(b64), Math.floor(TAILLE_MORCEAU / 3) * 4);
}

/** Characters before the padding: decoding stops at the first '='. */
function tailleUtileBase64(b64: string): number {
  const egal = b64.indexOf('=');
  return egal < 0 ? b64.length : egal;
}

/** Decoded size of a Base64 text, without decoding it (decoding stops at the first '='). */
function tailleBase64(b64: string): number {
  return Math.floor((tailleUtileBase64(b64) * 3) / 4);
}

function tailleContenu(contenu: ContenuFichier): number {
  if (typeof contenu === 'string') return tailleBase64(contenu);
  if (ArrayBuffer.isView(contenu)) return contenu.length;
  if (Array.isArray(contenu)) return contenu.reduce((n, p) => n + p.length, 0);
  return (contenu as Blob).size;
}

/** Chunk [debut, fin) for a request body: a view or a Blob slice, so the request copies only these bytes. */
function trancheCorps(contenu: Uint8Array | Blob | readonly Uint8Array[], debut: number, fin: number): Uint8Array | Blob {
  if (ArrayBuffer.isView(contenu)) return contenu.subarray(debut, fin);
  if (Array.isArray(contenu)) return copierParties(contenu, debut, fin);
  return (contenu as Blob).slice(debut, fin);
}

/** The chunked save: announce, send every chunk in order, commit; abandon on any failure. */
async function enregistrerEnMorceaux(
  nomFichier: string,
  contenu: ContenuFichier,
  ouvrirApres: boolean,
  progression?: (fraction: number) => void,
): Promise<string> {
  const taille = tailleContenu(contenu);
  const transfert = await invoquerHote('enregistrer_fichier_debut', {
    dossierApp: nomDossierApp(),
    nomFichier,
    taille,
    ouvrirApres,
  });
  if (typeof transfert !== 'string') throw new Error('Réponse inattendue de l’application');
  try {
    // Through a request body where the bridge takes one (no Base64, no JSON of the chunk), else as messages.
    const corps = hotePrendCorps();
    const binaire = hotePrendOctets();
    let position = 0;
    if (typeof contenu === 'string') {
      for (const [debut, fin] of decoupageBase64(contenu)) {
        const morceau = contenu.slice(debut, fin);
        if (corps) await envoyerHote('enregistrer_fichier_morceau', { transfert, position }, morceau, 'contenuBase64');
        else await invoquerHote('enregistrer_fichier_morceau', { transfert, position, contenuBase64: morceau });
        position += tailleBase64(morceau);
        progression?.(position / taille);
        await cederLaMain();
      }
    } else {
      for (const [debut, fin] of tranches(taille)) {
        if (corps) {
          await envoyerHote('enregistrer_fichier_morceau', { transfert, position }, trancheCorps(contenu, debut, fin));
        } else {
          const octets = await lireTranche(contenu, debut, fin);
          await invoquerHote(
            'enregistrer_fichier_morceau',
            binaire ? { transfert, position, octets } : { transfert, position, contenuBase64: octetsVersBase64(octets) },
          );
        }
        position = fin;
        progression?.(position / taille);
        // A bridge may answer at once: the page paints between chunks whatever it does.
        await cederLaMain();
      }
    }
    const chemin = await invoquerHote('enregistrer_fichier_fin', { transfert });
    return typeof chemin === 'string' ? chemin : '';
  } catch (e) {
    // The host drops the bytes received so far; the previous file stays as it was.
    await invoquerHote('enregistrer_fichier_abandon', { transfert }).catch(() => undefined);
    throw e;
  }
}

function telecharger(nomFichier: string, typeMedia: string, contenu: ContenuFichier): void {
  const donnees = typeof contenu === 'string' ? [base64VersOctets(contenu)] : Array.isArray(contenu) ? contenu : [contenu];
  const url = URL.createObjectURL(new Blob(donnees as BlobPart[], { type: typeMedia }));
  const lien = document.createElement('a');
  lien.href = url;
  lien.download = nomFichier;
  lien.rel = 'noopener';
  lien.style.display = 'none';
  document.body.appendChild(lien);
  try {
    lien.click();
  } finally {
    lien.remove();
    // The download has started reading the blob by then; freeing it at once can cut it short.
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  }
}

export async function enregistrerFichier(
  nomFichier: string,
  typeMedia: string,
  contenu: ContenuFichier,
  ouvrirApres = false,
  { progression }: OptionsEnregistrement = {},
): Promise<ResultatFichier> {
  if (hotePresent()) {
    try {
      let texte: string;
      if (typeof contenu === 'string' && contenu.length <= SEUIL_BASE64) {
        const chemin = await invoquerHote('enregistrer_fichier_local', {
          dossierApp: nomDossierApp(),
          nomFichier,
          contenuBase64: contenu,
          ouvrirApres,
        });
        texte = typeof chemin === 'string' ? chemin : '';
      } else {
        texte = await enregistrerEnMorceaux(nomFichier, contenu, ouvrirApres, progression);
      }
      return { ok: true, chemin: texte, message: `Fichier enregistré dans : ${texte}` };
    } catch (e) {
      return { ok: false, message: `Échec d'enregistrement Windows : ${texteErreur(e)}` };
    }
  }
  try {
    telecharger(nomFichier, typeMedia, contenu);
    return { ok: true, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (e) {
    return { ok: false, message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}
