// The principal's records as this device last received them, with the
// revision they stand at. A device that holds a revision asks for what
// changed since; the answer either is the whole snapshot again or carries
// `depuis` (the revision it starts from), the records changed or added and
// the ids removed, table by table.
import { TABLES_MODULES } from '../../core/modules/liste-modules';
import type { Fiche } from '../../core/types-base';
import { tablesModules, type TablesSnapshot } from './file-attente';

export interface TablesRecues {
  /** Revision of the principal's server these tables stand at; null when unknown. */
  revision: number | null;
  /** The module tables as received, without this device's queue. */
  tables: TablesSnapshot;
}

export const aucuneTable = (): TablesRecues => ({ revision: null, tables: tablesModules({}) });

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const estFicheAvecId = (v: unknown): v is Fiche => estObjet(v) && typeof v.id === 'string';
const revisionDe = (v: unknown): number | null => (typeof v === 'number' && Number.isSafeInteger(v) && v >= 0 ? v : null);

/** Lays one table's changes over its list: a changed record keeps its place, a new one goes to the end. */
function changerTable(liste: readonly Fiche[], changees: readonly Fiche[], retires: ReadonlySet<string>): Fiche[] {
  const parId = new Map<string, Fiche>();
  for (const f of changees) parId.set(f.id, f);
  const resultat: Fiche[] = [];
  for (const f of liste) {
    if (retires.has(f.id)) continue;
    const nouvelle = parId.get(f.id);
    if (nouvelle) parId.delete(f.id);
    resultat.push(nouvelle ?? f);
  }
  for (const f of parId.values()) if (!retires.has(f.id)) resultat.push(f);
  return resultat;
}

/**
 * The tables after an answer of the snapshot route. A difference applies
 * only over the very revision it starts from (null otherwise: the caller asks
 * for the whole); an answer without `depuis` replaces the tables whole.
 * Untouched tables keep their arrays.
 */
export function recevoirSnapshot(tenues: TablesRecues, reponse: Record<string, unknown>): TablesRecues | null {
  const revision = revisionDe(reponse.revision);
  const depuis = revisionDe(reponse.depuis);
  if (depuis !== null && tenues.revision !== null && depuis === tenues.revision) {
    const changees = estObjet(reponse.tables) ? reponse.tables : {};
    const supprimes = estObjet(reponse.supprimes) ? reponse.supprimes : {};
    const tables: TablesSnapshot = { ...tenues.tables };
    for (const t of TABLES_MODULES) {
      const c = Array.isArray(changees[t]) ? (changees[t] as unknown[]).filter(estFicheAvecId) : [];
      const s = Array.isArray(supprimes[t]) ? (supprimes[t] as unknown[]).filter((x): x is string => typeof x === 'string') : [];
      if (c.length === 0 && s.length === 0) continue;
      tables[t] = changerTable(tables[t] ?? [], c, new Set(s));
    }
    return { revision, tables };
  }
  if (depuis !== null) return null;
  if (reponse.tables === undefined) return tenues;
  return { revision, tables: tablesModules(reponse.tables) };
}
