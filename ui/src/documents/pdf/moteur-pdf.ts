// The PDF engine (pdfmake with its Roboto bundle), loaded on the first
// document and kept for the rest of the session.
import type { TDocumentDefinitions } from 'pdfmake/interfaces';

interface MoteurPdf {
  createPdf(definition: TDocumentDefinitions): { getBase64(): Promise<string> };
  addVirtualFileSystem(vfs: Record<string, string>): void;
  setUrlAccessPolicy?(politique: (url: string) => boolean): void;
}

let chargement: Promise<MoteurPdf> | null = null;

const parDefaut = <T,>(m: unknown): T => ((m as { default?: T }).default ?? m) as T;

export function chargerMoteurPdf(): Promise<MoteurPdf> {
  chargement ??= (async () => {
    const [module, polices] = await Promise.all([import('pdfmake/build/pdfmake'), import('pdfmake/build/vfs_fonts')]);
    const moteur = parDefaut<MoteurPdf>(module);
    moteur.addVirtualFileSystem(parDefaut<Record<string, string>>(polices));
    // Documents only ever embed data URLs: no address is fetched, ever.
    moteur.setUrlAccessPolicy?.(() => false);
    return moteur;
  })();
  // A failed load (a missing chunk) may succeed on the next document.
  chargement.catch(() => {
    chargement = null;
  });
  return chargement;
}

/** Renders a page description to the PDF file as Base64 text. */
export async function pdfBase64(definition: TDocumentDefinitions): Promise<string> {
  const moteur = await chargerMoteurPdf();
  return moteur.createPdf(definition).getBase64();
}
