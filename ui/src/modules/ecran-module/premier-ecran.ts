// The first screen of a module's list as it last showed, kept in Web Storage
// with the mark of the table it was read at (see `core/jetons-tables.ts`).
// At the next start-up, while the table is read, the list shows it at once
// when the mark has not moved since: the same records, so the same rows,
// count, indicators and column widths. It shows only on the view a module
// opens on (no search, every status, its default sort), and stays inert
// (no selection, no opening, no sort) until the list itself is in.
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { effacerCle, ecrireTexte, lireJson } from '../../platform/stockage-local';
import { PremieresMesurees, type LargeurColonne } from './disposition-liste';
import { indicateursAffiches, type ValeurIndicateur } from './liste';
import { retenirMesures, type MesuresListe } from './mesures-liste';

/** Web Storage key prefix (`<prefix><module id>`, `.formation` after it in training mode). */
export const CLE_PREMIER_ECRAN = 'korvel.premier-ecran.';
/** Rows kept: more than the tallest window shows. */
export const LIGNES_PREMIER_ECRAN = 60;
/** A kept screen larger than this is not kept (records with long notes): drafts need the room more. */
const TAILLE_MAX = 200_000;
const FORMAT = 1;

export interface PremierEcran {
  /** The first rows, in the list's order. */
  fiches: readonly Fiche[];
  /** Records in the whole list. */
  total: number;
  /** Every record of the list is a sample. */
  exemples: boolean;
  indicateurs: ValeurIndicateur[];
}

interface Stocke {
  format: number;
  empreinte: string;
  jeton: string;
  fiches: Fiche[];
  total: number;
  exemples: boolean;
  /** Indicator values; a value that was not a number comes back as null. */
  indicateurs: (number | null)[];
  largeurs: LargeurColonne[];
  premieres: { formes: [number, string[]][]; nombre: number };
}

const cle = (module: DefinitionModule, formation: boolean) => `${CLE_PREMIER_ECRAN}${module.id}${formation ? '.formation' : ''}`;

/** Everything the rows are drawn from besides the records: another definition or currency draws them otherwise. */
function empreinte(module: DefinitionModule, devise: string): string {
  return JSON.stringify([
    FORMAT,
    module.id,
    module.table,
    module.colonnes,
    module.champs,
    module.triDefaut,
    module.indicateurs,
    devise,
  ]);
}

/** The view a module opens on, the only one kept. */
export function estVueOuverture(
  module: DefinitionModule,
  v: { recherche: string; filtreStatut: string; triColonne: string; triSens: string },
): boolean {
  return (
    v.recherche === '' &&
    v.filtreStatut === 'TOUS' &&
    v.triColonne === (module.triDefaut?.colonne ?? '') &&
    v.triSens === (module.triDefaut?.sens ?? 'desc')
  );
}

/**
 * Keeps the first screen of `affichees` (the module's opening view, whole)
 * with the table's mark. Returns false when it could not be kept (nothing to
 * show, too large, storage refused), and then no older one stays.
 */
export function retenirPremierEcran(
  module: DefinitionModule,
  formation: boolean,
  devise: string,
  jeton: string,
  affichees: readonly Fiche[],
  indicateurs: readonly ValeurIndicateur[],
  mesures: MesuresListe,
): boolean {
  const stocke: Stocke = {
    format: FORMAT,
    empreinte: empreinte(module, devise),
    jeton,
    fiches: affichees.slice(0, LIGNES_PREMIER_ECRAN),
    total: affichees.length,
    exemples: affichees.length > 0 && affichees.every((f) => f.est_exemple === true),
    indicateurs: indicateurs.map((i) => (Number.isFinite(i.valeur) ? i.valeur : null)),
    largeurs: mesures.largeurs,
    premieres: mesures.premieres.formesParBadge(),
  };
  let texte: string;
  try {
    texte = JSON.stringify(stocke);
  } catch {
    texte = '';
  }
  // An empty list has no rows to show: its message waits for the read.
  if (affichees.length === 0 || texte.length === 0 || texte.length > TAILLE_MAX || !ecrireTexte(cle(module, formation), texte)) {
    effacerCle(cle(module, formation));
    return false;
  }
  return true;
}

/**
 * The kept first screen, when it was kept at `jeton` (the table's mark now)
 * for this definition and currency; null otherwise, or when what is stored
 * is not what this code keeps, and then it is forgotten. Its measures are
 * handed to the wide table.
 */
export function premierEcran(
  module: DefinitionModule,
  formation: boolean,
  devise: string,
  jeton: string | null,
): PremierEcran | null {
  const s = lireJson(cle(module, formation));
  if (s === null) return null;
  if (
    !estStocke(s) ||
    s.fiches.length === 0 ||
    s.jeton !== jeton ||
    s.empreinte !== empreinte(module, devise) ||
    s.indicateurs.length !== module.indicateurs.length
  ) {
    // Of no use any more: the records it holds (some since deleted) go too.
    effacerCle(cle(module, formation));
    return null;
  }
  const fiches = s.fiches;
  const valeurs = s.indicateurs.map((v) => v ?? Number.NaN);
  const mesures: MesuresListe = {
    module,
    devise,
    largeurs: s.largeurs,
    premieres: PremieresMesurees.depuisFormes(s.premieres.formes, s.premieres.nombre),
  };
  retenirMesures(fiches, mesures);
  return { fiches, total: s.total, exemples: s.exemples, indicateurs: indicateursAffiches(module, [], devise, valeurs) };
}

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const estEntier = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 0;

function estStocke(v: unknown): v is Stocke {
  if (!estObjet(v) || v.format !== FORMAT || typeof v.empreinte !== 'string' || typeof v.jeton !== 'string') return false;
  const { fiches, total, indicateurs, largeurs, premieres } = v;
  if (
    !Array.isArray(fiches) ||
    fiches.length > LIGNES_PREMIER_ECRAN ||
    !fiches.every((f) => estObjet(f) && typeof f.id === 'string')
  )
    return false;
  if (!estEntier(total) || total < fiches.length || typeof v.exemples !== 'boolean') return false;
  if (!Array.isArray(indicateurs) || !indicateurs.every((x) => x === null || typeof x === 'number')) return false;
  const largeurValide = (l: unknown) =>
    estObjet(l) &&
    typeof l.cle === 'string' &&
    (l.ch === null || (typeof l.ch === 'number' && l.ch >= 0)) &&
    typeof l.montant === 'boolean';
  if (!Array.isArray(largeurs) || !largeurs.every(largeurValide)) return false;
  if (!estObjet(premieres) || !estEntier(premieres.nombre) || !Array.isArray(premieres.formes)) return false;
  return premieres.formes.every(
    (f) =>
      Array.isArray(f) && f.length === 2 && estEntier(f[0]) && Array.isArray(f[1]) && f[1].every((x) => typeof x === 'string'),
  );
}
