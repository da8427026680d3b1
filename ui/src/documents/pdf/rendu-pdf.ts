// What the PDF worker is asked and answers, and the rendering it does. The
// page description holds functions (table rules, footer), which cannot cross
// to a worker: the assembled document goes instead and is described there.
import type { DocumentAssemble } from '../document';
import { definitionPdf } from './definition-pdf';
import { pdfBase64 } from './moteur-pdf';

export interface DemandeRendu {
  id: number;
  doc: DocumentAssemble;
}

export type ReponseRendu = { id: number; ok: true; base64: string } | { id: number; ok: false; message: string };

/** The document rendered where this runs, page or worker alike. */
export const rendreSurPlace = (doc: DocumentAssemble): Promise<string> => pdfBase64(definitionPdf(doc));

export async function repondre({ id, doc }: DemandeRendu): Promise<ReponseRendu> {
  try {
    return { id, ok: true, base64: await rendreSurPlace(doc) };
  } catch (e) {
    return { id, ok: false, message: e instanceof Error ? e.message : String(e) };
  }
}
