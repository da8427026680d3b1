// Changes pulled from the LAN server and written into the principal's store.
// Whatever the server let through, only the five module tables are touched,
// and a pulled record never sets what the store stamps itself (version,
// times, training flag): the store keeps those as for a local change.
// The host keeps each mutation until the page says it is stored: a pull hands
// back every one not yet acknowledged. The store writes each op_uuid at most
// once (it remembers them in the same transaction), so one handed over again
// after a crash between the commit and the acknowledgement is not written
// twice; in memory the page also skips those it wrote in this life.
import { estTableModule } from '../../core/modules/liste-modules';
import type { FicheEntree } from '../../core/types-base';

export const UTILISATEUR_PAR_DEFAUT = 'collab_wifi';

/** Stamped by the store on every write; a pulled record's values are dropped. */
export const CHAMPS_TAMPONNES = ['version_enregistrement', 'cree_le', 'modifie_le', 'est_formation'] as const;

export type MutationTiree =
  | { op_uuid: string; type: 'upsert'; table: string; record: FicheEntree & { id: string }; utilisateur: string }
  | { op_uuid: string; type: 'delete'; table: string; id: string; utilisateur: string };

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');
const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The mutation as the store may apply it, or null when it must be skipped. */
export function filtrerMutation(m: unknown): MutationTiree | null {
  if (!estObjet(m) || !estTableModule(m.table)) return null;
  const utilisateur = texte(m.utilisateur).trim() || UTILISATEUR_PAR_DEFAUT;
  if (m.type === 'upsert') {
    if (!estObjet(m.record) || !texte(m.record.id)) return null;
    const record: Record<string, unknown> = { ...m.record };
    for (const champ of CHAMPS_TAMPONNES) delete record[champ];
    // The operation's id travels in the record: the store treats a second
    // write with the same op_uuid as a replay.
    const op = texte(m.op_uuid) || texte(record.op_uuid);
    if (op) record.op_uuid = op;
    else delete record.op_uuid;
    return { op_uuid: op, type: 'upsert', table: m.table, record: record as FicheEntree & { id: string }, utilisateur };
  }
  if (m.type === 'delete' && texte(m.id)) {
    return { op_uuid: texte(m.op_uuid), type: 'delete', table: m.table, id: texte(m.id), utilisateur };
  }
  return null;
}

/**
 * The store's writes. `annoncer` is set on the last write of a run to each
 * table: screens showing that table hear of the run once, not once per record.
 */
export interface EcrituresStore {
  enregistrer(table: string, record: FicheEntree, utilisateur: string, annoncer: boolean, op: string): Promise<unknown>;
  supprimer(table: string, ids: string[], utilisateur: string, annoncer: boolean, op: string): Promise<unknown>;
}

/** How many applied op_uuids are remembered: far more than a cycle ever pulls. */
const MEMOIRE_OPS = 5000;

export class ApplicateurMutations {
  private file: MutationTiree[] = [];
  private readonly faites = new Set<string>();
  /** Stored (or unusable) and not yet acknowledged to the host, in order. */
  private readonly aAcquitter = new Set<string>();

  constructor(private readonly store: EcrituresStore) {}

  /** Mutations pulled but not yet written. */
  get enAttente(): number {
    return this.file.length;
  }

  /** op_uuids to tell the host it may forget. */
  get aAcquitterListe(): string[] {
    return [...this.aAcquitter];
  }

  /** The host has forgotten them. */
  acquittees(ops: readonly string[]): void {
    for (const op of ops) this.aAcquitter.delete(op);
  }

  /**
   * Keeps the usable mutations after those still waiting; one already applied
   * or waiting is dropped. One applied already, or that the store can never
   * take, is acknowledged again: the host still holds it.
   */
  recevoir(mutations: readonly unknown[]): void {
    const attendues = new Set(this.file.map((m) => m.op_uuid).filter(Boolean));
    for (const brute of mutations) {
      const m = filtrerMutation(brute);
      if (!m) {
        const op = texte((brute as { op_uuid?: unknown } | null)?.op_uuid);
        if (op) this.aAcquitter.add(op);
        continue;
      }
      if (m.op_uuid && this.faites.has(m.op_uuid)) {
        this.aAcquitter.add(m.op_uuid);
        continue;
      }
      if (m.op_uuid && attendues.has(m.op_uuid)) continue;
      if (m.op_uuid) attendues.add(m.op_uuid);
      this.file.push(m);
    }
  }

  /**
   * Writes the waiting mutations in order. The first failure stops the run
   * and is thrown; it and the later ones wait for the next cycle. Returns
   * the number written.
   */
  async appliquer(): Promise<number> {
    let n = 0;
    const restantes = new Map<string, number>();
    for (const m of this.file) restantes.set(m.table, (restantes.get(m.table) ?? 0) + 1);
    while (this.file.length > 0) {
      const m = this.file[0];
      const reste = (restantes.get(m.table) ?? 1) - 1;
      restantes.set(m.table, reste);
      if (m.type === 'upsert') await this.store.enregistrer(m.table, m.record, m.utilisateur, reste === 0, m.op_uuid);
      else await this.store.supprimer(m.table, [m.id], m.utilisateur, reste === 0, m.op_uuid);
      this.file.shift();
      this.retenir(m.op_uuid);
      n++;
    }
    return n;
  }

  private retenir(op: string): void {
    if (!op) return;
    this.faites.add(op);
    this.aAcquitter.add(op);
    if (this.faites.size > MEMOIRE_OPS) this.faites.delete(this.faites.values().next().value as string);
  }
}
