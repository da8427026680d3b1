// Saving a produced file for the user: through the host into the Documents
// folder when the application runs in its own window, else as a browser
// download (a collaborator's phone or tablet).

import { hotePresent, invoquerHote } from './hote';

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
  const octets = new TextEncoder().encode(texte);
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) {
    binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  }
  return btoa(binaire);
}

function base64VersOctets(b64: string): Uint8Array<ArrayBuffer> {
  const binaire = atob(b64);
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

function telecharger(nomFichier: string, typeMedia: string, contenuBase64: string): void {
  const url = URL.createObjectURL(new Blob([base64VersOctets(contenuBase64)], { type: typeMedia }));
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
  contenuBase64: string,
  ouvrirApres = false,
): Promise<ResultatFichier> {
  if (hotePresent()) {
    try {
      const chemin = await invoquerHote('enregistrer_fichier_local', {
        dossierApp: nomDossierApp(),
        nomFichier,
        contenuBase64,
        ouvrirApres,
      });
      const texte = typeof chemin === 'string' ? chemin : '';
      return { ok: true, chemin: texte, message: `Fichier enregistré dans : ${texte}` };
    } catch (e) {
      return { ok: false, message: `Échec d'enregistrement Windows : ${texteErreur(e)}` };
    }
  }
  try {
    telecharger(nomFichier, typeMedia, contenuBase64);
    return { ok: true, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (e) {
    return { ok: false, message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}
