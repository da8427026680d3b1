/** What saving a produced file answers (the file saver of the documents feature). */
export interface ResultatEnregistrement {
  ok: boolean;
  message: string;
}

export type EnregistreurFichier = (
  nomFichier: string,
  typeMedia: string,
  /** Base64 text, or the bytes themselves for large files (saved in chunks), whole or in parts. */
  contenu: string | Uint8Array | Blob | readonly Uint8Array[],
  ouvrirApres?: boolean,
  options?: { progression?: (fraction: number) => void },
) => Promise<ResultatEnregistrement>;

/** An error's own text, when it has one worth showing. */
export function texteErreur(e: unknown): string {
  if (e instanceof Error) return e.message;
  return typeof e === 'string' ? e : '';
}
