// The module screen's CSV buttons: export of the displayed list, import of a
// chosen file through the screen's own write path.
import { enregistrerFichier, texteVersBase64, type ResultatFichier } from '../../platform/enregistrer-fichier';
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import { contenuCsv, correspondanceColonnes, ficheDepuisLigne, lireCsv, nomFichierCsv, TYPE_CSV } from './csv';
import { champAffiche, validerFormulaire } from '../ecran-module/formulaire-logique';
import { estVide } from '../ecran-module/presentation-liste';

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
  maintenant?: () => Date;
}

/** One line of the file that the form would accept, as the record it makes. */
export interface LigneValide {
  /** Line in the file, the header being line 1. */
  ligne: number;
  fiche: Valeurs;
}

/** One line the form would refuse, and why. */
export interface LigneARevoir {
  ligne: number;
  raisons: string[];
}

/** What a chosen file would import, shown before anything is written. */
export interface ApercuImport {
  encodage: EncodageCsv;
  lues: number;
  valides: LigneValide[];
  aRevoir: LigneARevoir[];
}

/** Writes one new record; not ok means refused (not counted), a throw stops the import. */
export type EcritureCsv = (fiche: Valeurs) => Promise<{ ok: boolean; fiche?: { id: string } }>;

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

export const messageImportInterrompu = (n: number, detail = ''): string =>
  `L’import s’est arrêté sur une erreur d’enregistrement${detail}\u00a0: ${n} ligne(s) importée(s) avant elle.`;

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

/** Why the form would refuse this record: its checks, and a value outside a field's list. */
export function raisonsLigne(module: DefinitionModule, fiche: Valeurs): string[] {
  const raisons = Object.values(validerFormulaire(module, fiche));
  for (const champ of module.champs) {
    const v = fiche[champ.cle];
    if (!champ.options?.length || estVide(v) || !champAffiche(champ, fiche)) continue;
    if (!champ.options.includes(String(v)))
      raisons.push(`Le champ «\u00a0${champ.libelle}\u00a0» n’accepte pas «\u00a0${String(v)}\u00a0»\u00a0: choisissez une valeur de sa liste.`);
  }
  return raisons;
}

/** Reads and checks a chosen file; nothing is written. */
export async function preparerImportCsv(
  fichier: Blob,
  e: ImportCsv,
): Promise<{ ok: true; apercu: ApercuImport } | { ok: false; message: string }> {
  if (!e.peutEcrire) return { ok: false, message: MESSAGE_IMPORT_REFUSE };
  try {
    const lu = decoderCsv(await lireOctets(fichier));
    const lignes = lireCsv(lu.texte);
    if (lignes.length < 2) return { ok: false, message: MESSAGE_CSV_VIDE };
    const colonnes = correspondanceColonnes(e.module, lignes[0]);
    // A header naming none of the columns would import blank records.
    if (colonnes.every((c) => c === null)) return { ok: false, message: messageEnteteInconnue(e.module) };
    const apercu: ApercuImport = { encodage: lu.encodage, lues: lignes.length - 1, valides: [], aRevoir: [] };
    lignes.slice(1).forEach((cellules, i) => {
      const fiche = ficheDepuisLigne(e.module, colonnes, cellules, e.maintenant?.() ?? new Date());
      const raisons = raisonsLigne(e.module, fiche);
      if (raisons.length > 0) apercu.aRevoir.push({ ligne: i + 2, raisons });
      else apercu.valides.push({ ligne: i + 2, fiche });
    });
    return { ok: true, apercu };
  } catch {
    return { ok: false, message: MESSAGE_CSV_ILLISIBLE };
  }
}

/** Writes the valid lines of a checked file; the ids created, for "Annuler cet import". */
export async function importerLignes(
  apercu: ApercuImport,
  ecrire: EcritureCsv,
): Promise<ResultatCsv & { importees: number; ids: string[] }> {
  const ids: string[] = [];
  try {
    for (const { fiche } of apercu.valides) {
      const r = await ecrire(fiche);
      if (r.ok && r.fiche) ids.push(r.fiche.id);
    }
  } catch (e) {
    const detail = e instanceof Error && e.message ? ` (${e.message})` : '';
    return { ok: false, message: messageImportInterrompu(ids.length, detail), importees: ids.length, ids };
  }
  const message = `${ids.length} ligne(s) importée(s) depuis le fichier CSV. Encodage lu\u00a0: ${apercu.encodage}.`;
  return { ok: true, message, importees: ids.length, ids };
}
