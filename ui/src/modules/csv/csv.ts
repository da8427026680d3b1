// CSV of a module list, as spreadsheets set to French conventions read and
// write it: ";" separated, UTF-8 with a byte-order mark, CRLF line ends.
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import { lireNombreSaisi } from '../champs/nombres';

export const TYPE_CSV = 'text/csv;charset=utf-8';
const BOM = '\uFEFF';

/** Numbers in plain notation: no exponent, no grouping, "." before decimals. */
export function nombreSimple(n: number): string {
  if (!Number.isFinite(n)) return '';
  const texte = String(n);
  if (!/e/i.test(texte)) return texte;
  return n.toLocaleString('en-US', { useGrouping: false, maximumFractionDigits: 20 });
}

/** What makes a spreadsheet take a cell for a formula (or, for a tab or a carriage return, shift it). */
const DEBUT_FORMULE = /^[=+\-@\t\r]/;
/** The apostrophe written before such a text, as spreadsheets themselves mark a text cell. */
const TEXTE_PROTEGE = /^'[=+\-@\t\r]/;

/**
 * A value as the cell's text. A text that a spreadsheet would run as a
 * formula (a client named "=HYPERLINK(…)") gets a leading apostrophe, so it
 * shows as the text it is; numbers are numbers, a negative one included.
 */
export function texteCsv(v: unknown): string {
  if (v === undefined || v === null) return '';
  if (typeof v === 'number') return nombreSimple(v);
  const t = String(v);
  return DEBUT_FORMULE.test(t) ? `'${t}` : t;
}

/** A cell read back: the apostrophe our export put before a formula-like text goes again. */
export const texteLu = (cellule: string): string => (TEXTE_PROTEGE.test(cellule) ? cellule.slice(1) : cellule);

export function celluleCsv(v: unknown): string {
  const t = texteCsv(v);
  return /[;"\r\n]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t;
}

/** Header of field labels, then one line per record in the given order. */
export function contenuCsv(module: DefinitionModule, fiches: readonly Valeurs[]): string {
  const lignes = [module.champs.map((c) => celluleCsv(c.libelle)).join(';')];
  for (const f of fiches) lignes.push(module.champs.map((c) => celluleCsv(f[c.cle])).join(';'));
  return BOM + lignes.join('\r\n');
}

export function nomFichierCsv(module: DefinitionModule, maintenant: Date = new Date()): string {
  const jj = String(maintenant.getDate()).padStart(2, '0');
  const mm = String(maintenant.getMonth() + 1).padStart(2, '0');
  return `${module.id}-${jj}-${mm}-${maintenant.getFullYear()}.csv`;
}

/** Physical lines joined where a quoted value holds a line break; blank lines dropped. */
export function lignesCsv(texte: string): string[] {
  const source = texte.startsWith(BOM) ? texte.slice(1) : texte;
  const lignes: string[] = [];
  let courante = '';
  let dansGuillemets = false;
  for (let i = 0; i < source.length; i++) {
    const c = source[i];
    if (c === '"') dansGuillemets = !dansGuillemets;
    if (c === '\n' && !dansGuillemets) {
      lignes.push(courante.endsWith('\r') ? courante.slice(0, -1) : courante);
      courante = '';
    } else {
      courante += c;
    }
  }
  lignes.push(courante.endsWith('\r') ? courante.slice(0, -1) : courante);
  return lignes.filter((l) => l.trim() !== '');
}

export function cellulesCsv(ligne: string, separateur: string): string[] {
  const cellules: string[] = [];
  let courante = '';
  let dansGuillemets = false;
  for (let i = 0; i < ligne.length; i++) {
    const c = ligne[i];
    if (dansGuillemets) {
      if (c === '"' && ligne[i + 1] === '"') {
        courante += '"';
        i++;
      } else if (c === '"') {
        dansGuillemets = false;
      } else {
        courante += c;
      }
    } else if (c === '"') {
      dansGuillemets = true;
    } else if (c === separateur) {
      cellules.push(texteLu(courante.trim()));
      courante = '';
    } else {
      courante += c;
    }
  }
  cellules.push(texteLu(courante.trim()));
  return cellules;
}

/** Rows of cells; the separator is ";" when the header holds one, else ",". */
export function lireCsv(texte: string): string[][] {
  const lignes = lignesCsv(texte);
  if (lignes.length === 0) return [];
  const separateur = lignes[0].includes(';') ? ';' : ',';
  return lignes.map((l) => cellulesCsv(l, separateur));
}

/** Field key of each column, or null when the header names no field (the last match wins). */
export function correspondanceColonnes(module: DefinitionModule, entete: readonly string[]): (string | null)[] {
  return entete.map((cellule) => {
    const t = cellule.toLowerCase();
    const champ = module.champs.find((c) => c.cle.toLowerCase() === t || c.libelle.toLowerCase() === t);
    return champ ? champ.cle : null;
  });
}

/** "12 500" → 12500, "12,5" → 12.5; anything unreadable, the empty cell included, → 0. */
export function nombreCsv(cellule: string): number {
  const n = Number(cellule.replace(/\s/g, '').replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

const NUMERIQUES = new Set(['entier', 'decimal', 'montant']);
const estVide = (v: unknown) => v === undefined || v === null || (typeof v === 'string' && v.trim() === '');

/** A new record from one line: mapped cells, then computed fields and automatic values in field order. */
export function ficheDepuisLigne(
  module: DefinitionModule,
  colonnes: readonly (string | null)[],
  cellules: readonly string[],
  maintenant: Date = new Date(),
): Valeurs {
  const fiche: Valeurs = { est_exemple: false };
  const parCle = new Map(module.champs.map((c) => [c.cle, c]));
  colonnes.forEach((cle, i) => {
    if (cle === null || i >= cellules.length) return;
    const champ = parCle.get(cle)!;
    // An unreadable number stays as written, for the import's check to name it.
    fiche[cle] = NUMERIQUES.has(champ.type) ? lireNombreSaisi(cellules[i], true) : cellules[i];
  });
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule) fiche[champ.cle] = champ.calcule(fiche);
    else if (champ.auto && estVide(fiche[champ.cle])) fiche[champ.cle] = champ.auto(maintenant);
  }
  return fiche;
}
