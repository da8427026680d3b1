// The offline queue of a secondary device: changes the principal could not be
// reached for, oldest first, kept in local storage so that closing the tab
// loses none, and laid over every snapshot so that the user sees them at once.
import { ecrireJson, lireJson } from '../../platform/stockage-local';
import { TABLES_MODULES } from '../../core/modules/liste-modules';
import type { Fiche } from '../../core/types-base';

export const CLE_FILE = 'korvel-wifi-offline-queue';

/** Body of `POST /api/wifi/mutate` (without `force`). */
export interface RequeteMutation {
  op_uuid: string;
  type: 'upsert' | 'delete';
  table: string;
  record?: Fiche;
  id?: string;
  base_version?: number;
  cree_le?: string;
  /** The record as the edit found it, kept here for a conflict's merge; never sent. */
  base?: Fiche;
}

/** A change as the module screen hands it over. */
export interface Changement {
  type: 'upsert' | 'delete';
  table: string;
  record?: Fiche;
  id?: string;
  base_version?: number;
  /** The record as the edit found it (at `base_version`). */
  base?: Fiche;
}

export type TablesSnapshot = Record<string, Fiche[]>;

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function estRequete(v: unknown): v is RequeteMutation {
  if (!estObjet(v) || typeof v.op_uuid !== 'string' || !v.op_uuid || typeof v.table !== 'string') return false;
  if (v.type === 'upsert') return estObjet(v.record) && typeof v.record.id === 'string';
  return v.type === 'delete' && typeof v.id === 'string';
}

/** The stored queue; unreadable or not a list reads as empty, entries that could never be sent are dropped. */
export function lireFile(): RequeteMutation[] {
  const v = lireJson(CLE_FILE);
  return Array.isArray(v) ? v.filter(estRequete) : [];
}

/** False when the storage refused it (full, private mode): the caller warns that the queue only lives in the tab. */
export const ecrireFile = (file: readonly RequeteMutation[]): boolean => ecrireJson(CLE_FILE, file);

export function nouvelleRequete(change: Changement, maintenantIso: string, uuid: () => string): RequeteMutation {
  const op = typeof change.record?.op_uuid === 'string' && change.record.op_uuid ? change.record.op_uuid : uuid();
  const r: RequeteMutation = { op_uuid: op, type: change.type, table: change.table, cree_le: maintenantIso };
  if (change.record !== undefined) r.record = change.record;
  if (change.id !== undefined) r.id = change.id;
  if (change.base_version !== undefined) r.base_version = change.base_version;
  if (change.base !== undefined) r.base = change.base;
  return r;
}

/** The queue with `requete` at its end; an entry with the same `op_uuid` is replaced. */
export function ajouterALaFile(file: readonly RequeteMutation[], requete: RequeteMutation): RequeteMutation[] {
  return [...file.filter((r) => r.op_uuid !== requete.op_uuid), requete];
}

/** Id of the record a request changes. */
export const idCible = (r: RequeteMutation): string | undefined => (r.type === 'upsert' ? r.record?.id : r.id);

/** The queue without the operations on one record (a settled conflict). */
export function retirerOperationsFiche(file: readonly RequeteMutation[], table: string, id: string): RequeteMutation[] {
  return file.filter((r) => !(r.table === table && idCible(r) === id));
}

/**
 * The five module tables as received, with the queue laid over them oldest
 * first: an upsert replaces the record with its id, or goes to the front when
 * there is none; a delete removes the records with its id. The received lists
 * are not changed.
 */
export function superposerFile(recues: unknown, file: readonly RequeteMutation[]): TablesSnapshot {
  return appliquerRequetes(tablesModules(recues), file);
}

/** The five module tables of a received value: what is not a list of records reads as empty. */
export function tablesModules(recues: unknown): TablesSnapshot {
  const source = estObjet(recues) ? recues : {};
  const tables: TablesSnapshot = {};
  for (const t of TABLES_MODULES) {
    const liste = source[t];
    tables[t] = Array.isArray(liste) ? liste.filter(estObjet) as Fiche[] : [];
  }
  return tables;
}

/** Lays requests over tables already built (a change queued while offline); returns new lists for the tables touched. */
export function appliquerRequetes(tables: TablesSnapshot, requetes: readonly RequeteMutation[]): TablesSnapshot {
  const resultat: TablesSnapshot = { ...tables };
  for (const r of requetes) {
    const liste = resultat[r.table];
    if (!liste) continue;
    if (r.type === 'upsert' && r.record) {
      const rang = liste.findIndex((f) => f.id === r.record!.id);
      resultat[r.table] = rang < 0 ? [r.record, ...liste] : liste.map((f, i) => (i === rang ? r.record! : f));
    } else if (r.type === 'delete') {
      resultat[r.table] = liste.filter((f) => f.id !== r.id);
    }
  }
  return resultat;
}

/** Records per table, for the counts of the home screen. */
export const compterTables = (tables: TablesSnapshot): number =>
  Object.values(tables).reduce((n, l) => n + l.length, 0);
