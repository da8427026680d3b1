// Images imported for documents: only PNG, JPEG or WebP, recognised by their
// first bytes (a renamed file is refused), returned as a data URL.

export const MESSAGE_IMAGE_ILLISIBLE = 'Impossible de charger ce fichier image.';

export type TypeImage = 'image/png' | 'image/jpeg' | 'image/webp';

const commence = (o: Uint8Array, signature: number[], decalage = 0) =>
  o.length >= decalage + signature.length && signature.every((b, i) => o[decalage + i] === b);

export function typeImage(octets: Uint8Array): TypeImage | null {
  if (commence(octets, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return 'image/png';
  if (commence(octets, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (commence(octets, [0x52, 0x49, 0x46, 0x46]) && commence(octets, [0x57, 0x45, 0x42, 0x50], 8)) return 'image/webp';
  return null;
}

function enBase64(octets: Uint8Array): string {
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) {
    binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  }
  return btoa(binaire);
}

function lireOctets(fichier: Blob): Promise<Uint8Array> {
  return new Promise((ok, ko) => {
    const lecteur = new FileReader();
    lecteur.onload = () => ok(new Uint8Array(lecteur.result as ArrayBuffer));
    lecteur.onerror = () => ko(lecteur.error);
    lecteur.readAsArrayBuffer(fichier);
  });
}

export type LectureImage = { ok: true; dataUrl: string } | { ok: false; message: string };

export async function lireImage(fichier: Blob): Promise<LectureImage> {
  try {
    const octets = await lireOctets(fichier);
    const type = typeImage(octets);
    if (!type) return { ok: false, message: MESSAGE_IMAGE_ILLISIBLE };
    return { ok: true, dataUrl: `data:${type};base64,${enBase64(octets)}` };
  } catch {
    return { ok: false, message: MESSAGE_IMAGE_ILLISIBLE };
  }
}
