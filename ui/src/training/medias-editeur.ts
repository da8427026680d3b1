// The maker's images as PNG data URLs for the PDF engine, which fetches no
// address. Read once from the interface's own files and kept for the session.
import { MEDIAS_EDITEUR } from './editeur';

export interface ImagesEditeur {
  logo?: string;
  signature?: string;
  cachet?: string;
}

const SIGNATURE_PNG = [0x89, 0x50, 0x4e, 0x47];

function octetsVersDataUrl(octets: Uint8Array): string {
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return `data:image/png;base64,${btoa(binaire)}`;
}

async function lirePng(chemin: string): Promise<string | undefined> {
  try {
    const reponse = await fetch(new URL(chemin, document.baseURI));
    if (!reponse.ok) return undefined;
    const octets = new Uint8Array(await reponse.arrayBuffer());
    // A missing file served as the page (a fallback route) is not an image.
    if (!SIGNATURE_PNG.every((o, i) => octets[i] === o)) return undefined;
    return octetsVersDataUrl(octets);
  } catch {
    return undefined;
  }
}

let chargement: Promise<ImagesEditeur> | null = null;

/** Images that cannot be read are left out: the title is still produced. */
export function chargerImagesEditeur(): Promise<ImagesEditeur> {
  chargement ??= (async () => {
    const [logo, signature, cachet] = await Promise.all([
      lirePng(MEDIAS_EDITEUR.logoPng),
      lirePng(MEDIAS_EDITEUR.signaturePng),
      lirePng(MEDIAS_EDITEUR.cachetPng),
    ]);
    const images: ImagesEditeur = { logo, signature, cachet };
    // Try again on the next title if one was missing.
    if (!logo || !signature || !cachet) chargement = null;
    return images;
  })();
  return chargement;
}
