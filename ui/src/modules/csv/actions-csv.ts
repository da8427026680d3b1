// The module screen's CSV buttons: export of the displayed list, import of a
// chosen file through the screen's own write path.
import { enregistrerFichier, texteVersBase64, type ResultatFichier } from '../../platform/enregistrer-fichier';
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import { contenuCsv, correspondanceColonnes, ficheDepuisLigne, lireCsv, nomFichierCsv, TYPE_CSV } from './csv';

export const MESSAGE_IMPORT_REFUSE = 'Rôle Lecteur : import CSV refusé.';
export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_ILLISIBLE = 'Impossible de lire ce fichier CSV. Vérifiez l\'encodage UTF-8 et les colonnes.';

export interface ResultatCsv {
  ok: boolean;
  message: string;
}

/** Saves the displayed list as CSV; nothing happens (null) when it is empty. */
export async function exporterCsv(
  module: DefinitionModule,
  fiches: readonly Valeurs[],
  maintenant: Date = new Date(),
  enregistrer: typeof enregistrerFichier = enregistrerFichier,
): Promise<ResultatFichier | null> {
  if (fiches.length === 0) return null;
  const r = await enregistrer(nomFichierCsv(module, maintenant), TYPE_CSV, texteVersBase64(contenuCsv(module, fiches)), false);
  return r.ok ? { ...r, message: `${fiches.length} ligne(s) CSV exportée(s). ${r.message}` } : r;
}

export interface ImportCsv {
  module: DefinitionModule;
  peutEcrire: boolean;
  /** Writes one new record; not ok means refused (not counted), a throw stops the import. */
  ecrire: (fiche: Valeurs) => Promise<{ ok: boolean }>;
  maintenant?: () => Date;
}

export type EncodageCsv = 'UTF-8' | 'Windows-1252';

/**
 * Text of a CSV file: UTF-8 when its bytes are valid UTF-8, else Windows-1252,
 * which French spreadsheets use by default when saving as CSV.
 */
export function decoderCsv(octets: ArrayBuffer | Uint8Array): { texte: string; encodage: EncodageCsv } {
  try {
    return { texte: new TextDecoder('utf-8', { fatal: true }).decode(octets), encodage: 'UTF-8' };
  } catch {
    return { texte: new TextDecoder('windows-1252').decode(octets), encodage: 'Windows-1252' };
  }
}

export function messageEnteteInconnue(module: DefinitionModule): string {
  // No-break spaces keep « », the colon and its words together across lines.
  return `Aucune colonne de ce fichier ne correspond à «\u00a0${module.nom}\u00a0»\u00a0: vérifiez la ligne d’en-tête (rien n’a été importé).`;
}

async function lireOctets(fichier: Blob): Promise<ArrayBuffer> {
  return new Promise<ArrayBuffer>((ok, echec) => {
    const lecteur = new FileReader();
    lecteur.onload = () => ok(lecteur.result as ArrayBuffer);
    lecteur.onerror = () => echec(lecteur.error ?? new Error('lecture'));
    lecteur.readAsArrayBuffer(fichier);
  });
}

export async function importerCsv(fichier: Blob, e: ImportCsv): Promise<ResultatCsv & { importees: number }> {
  if (!e.peutEcrire) return { ok: false, message: MESSAGE_IMPORT_REFUSE, importees: 0 };
  let importees = 0;
  let encodage: EncodageCsv;
  try {
    const lu = decoderCsv(await lireOctets(fichier));
    encodage = lu.encodage;
    const lignes = lireCsv(lu.texte);
    if (lignes.length < 2) return { ok: false, message: MESSAGE_CSV_VIDE, importees: 0 };
    const colonnes = correspondanceColonnes(e.module, lignes[0]);
    // A header naming none of the columns would import blank records.
    if (colonnes.every((c) => c === null)) return { ok: false, message: messageEnteteInconnue(e.module), importees: 0 };
    for (const cellules of lignes.slice(1)) {
      const fiche = ficheDepuisLigne(e.module, colonnes, cellules, e.maintenant?.() ?? new Date());
      if ((await e.ecrire(fiche)).ok) importees++;
    }
  } catch {
    return { ok: false, message: MESSAGE_CSV_ILLISIBLE, importees };
  }
  return { ok: true, message: `${importees} ligne(s) importée(s) depuis le fichier CSV. Encodage lu\u00a0: ${encodage}.`, importees };
}
