// Builds the assembled document of a module's records: the sheet of one record
// or the list report of several, with the module's table preferences.
import type { Structure } from '../core/structure';
import type { DefinitionChamp, DefinitionModule, Valeurs } from '../core/modules/types';
import { dateDuJour } from '../platform/horloge';
import type { DocumentAssemble, GenreDocument } from './document';
import { estMontantAffiche, formaterMontant, formaterQuantite } from '../core/montants';
import { profilPage, type Orientation } from './preferences-documents';
import {
  LIGNE_ENTETE,
  alignementParDefaut,
  alignementResolu,
  preferencesParDefaut,
  type PreferencesTableau,
} from './preferences-tableau';

export interface EntreeModele {
  module: DefinitionModule;
  fiches: readonly Valeurs[];
  titre: string;
  orientation: Orientation;
  genre: GenreDocument;
  structure: Structure;
  preferences?: PreferencesTableau;
  maintenant?: Date;
}

const estVide = (v: unknown) => v === undefined || v === null || (typeof v === 'string' && v.trim() === '');

function texteValeur(v: unknown): string {
  if (v === undefined || v === null) return '';
  if (typeof v === 'number') return Number.isFinite(v) ? String(v) : '';
  if (typeof v === 'boolean') return v ? 'Oui' : 'Non';
  return String(v);
}

function texteCellule(champ: DefinitionChamp, v: unknown, devise: string): string {
  if (estMontantAffiche(champ.cle, champ.type)) return formaterMontant(v, devise);
  return champ.type === 'decimal' ? formaterQuantite(v) : texteValeur(v);
}

/** First column's value, else the first 8 characters of the id. */
export function referenceFiche(module: DefinitionModule, fiche: Valeurs): string {
  const premiere = fiche[module.colonnes[0]];
  if (!estVide(premiere)) return texteValeur(premiere).trim();
  return texteValeur(fiche.id).slice(0, 8);
}

/** List columns: the module's own, then in landscape the further non-textarea fields, cut to the page. */
export function colonnesListe(module: DefinitionModule, orientation: Orientation): DefinitionChamp[] {
  const parCle = new Map(module.champs.map((c) => [c.cle, c]));
  const colonnes = module.colonnes.map((cle) => parCle.get(cle)).filter((c): c is DefinitionChamp => !!c);
  if (orientation === 'landscape') {
    for (const champ of module.champs) {
      if (champ.type !== 'textarea' && !colonnes.includes(champ)) colonnes.push(champ);
    }
  }
  return colonnes.slice(0, profilPage(orientation).maxColonnes);
}

function modeleFiche(e: EntreeModele, fiche: Valeurs, base: DocumentAssemble): DocumentAssemble {
  const devise = e.structure.devise;
  const paires = e.module.champs.map((champ) => {
    const v = fiche[champ.cle];
    const texte = texteCellule(champ, v, devise).trim();
    return [champ.libelle, texte === '' ? '—' : texte];
  });
  const reference = referenceFiche(e.module, fiche);
  if (e.orientation === 'landscape') {
    const moitie = Math.ceil(paires.length / 2);
    const lignes = paires.slice(0, moitie).map((p, i) => [...p, ...(paires[moitie + i] ?? ['', ''])]);
    return {
      ...base, reference, lignes,
      entetes: ['Rubrique', 'Information', 'Rubrique', 'Information'],
      largeursColonnes: [19, 31, 19, 31],
      alignements: ['left', 'left', 'left', 'left'],
    };
  }
  return {
    ...base, reference, lignes: paires,
    entetes: ['Rubrique', 'Information enregistrée'],
    largeursColonnes: [34, 66],
    alignements: ['left', 'left'],
  };
}

function modeleListe(e: EntreeModele, base: DocumentAssemble): DocumentAssemble {
  const devise = e.structure.devise;
  const prefs = e.preferences ?? preferencesParDefaut();
  const champs = colonnesListe(e.module, e.orientation);
  const lignes = e.fiches.map((f) => champs.map((c) => texteCellule(c, f[c.cle], devise)));
  const doc: DocumentAssemble = {
    ...base,
    entetes: champs.map((c) => c.libelle),
    lignes,
    alignements: champs.map((c) => prefs.colonnes[c.cle]?.h ?? alignementParDefaut(c.cle, c.type)),
    alignementsEntetes: champs.map((c) => alignementResolu(prefs, LIGNE_ENTETE, c.cle, c.type)),
    alignementsCellules: e.fiches.map((f) => champs.map((c) => alignementResolu(prefs, texteValeur(f.id), c.cle, c.type))),
    densiteTableau: prefs.densiteGlobale,
  };
  const montants = champs.map((c) => estMontantAffiche(c.cle, c.type));
  if (montants.some(Boolean) && e.fiches.length > 1) {
    doc.ligneTotaux = champs.map((c, i) => {
      if (montants[i]) {
        const somme = e.fiches.reduce((t, f) => t + nombreOuZero(f[c.cle]), 0);
        const texte = formaterMontant(Math.round(somme * 100) / 100, devise);
        return i === 0 ? `TOTAL (${e.fiches.length})` : texte;
      }
      return i === 0 ? `TOTAL (${e.fiches.length})` : '';
    });
  }
  if (e.fiches.length === 1) doc.reference = referenceFiche(e.module, e.fiches[0]);
  return doc;
}

function nombreOuZero(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : 0;
  return Number.isFinite(n) ? n : 0;
}

export function modeleDocument(e: EntreeModele): DocumentAssemble {
  const base: DocumentAssemble = {
    titre: e.titre,
    dateDocument: dateDuJour(e.maintenant),
    structure: e.structure,
    entetes: [],
    lignes: [],
    signable: true,
    orientation: e.orientation,
  };
  if (e.genre === 'fiche' && e.fiches.length === 1) return modeleFiche(e, e.fiches[0], base);
  return modeleListe(e, base);
}
