/** What saving a produced file answers (the file saver of the documents feature). */
export interface ResultatEnregistrement {
  ok: boolean;
  message: string;
}

export type EnregistreurFichier = (
  nomFichier: string,
  typeMedia: string,
  contenuBase64: string,
  ouvrirApres?: boolean,
) => Promise<ResultatEnregistrement>;

/** An error's own text, when it has one worth showing. */
export function texteErreur(e: unknown): string {
  if (e instanceof Error) return e.message;
  return typeof e === 'string' ? e : '';
}
