// A record source held in memory: screens and tests run on it without any
// IndexedDB. It stamps records as the store does (id, op_uuid, version,
// creation and change times, training flag) and keeps nothing anywhere else.
import type { Fiche, FicheEntree } from '../types-base';
import { MODULES, estTableModule } from '../modules/liste-modules';
import { nouvelUuid } from '../../platform/aleatoire';
import { horodatageIso } from '../../platform/horloge';
import { appliquer, separer, type Listes } from './listes';
import type {
  Comptages, OptionsEcriture, OptionsSuppression, ResultatComptage, ResultatEcriture, ResultatLecture, ResultatSuppression, SourceFiches,
} from './source';

const inconnue = (table: string) => `Table de module inconnue\u00a0: ${table}`;

export class SourceMemoire implements SourceFiches {
  private readonly listes = new Map<string, Listes>();
  private readonly ecouteurs = new Set<(table: string) => void>();
  /** When set, every write and delete fails with this message (tests of the failure paths). */
  echec: string | null = null;

  constructor(tables: Record<string, readonly Fiche[]> = {}) {
    for (const [table, fiches] of Object.entries(tables)) this.listes.set(table, separer([...fiches]));
  }

  private de(table: string): Listes {
    return this.listes.get(table) ?? { reelles: [], formation: [] };
  }

  /** Every record of a table, both kinds. */
  toutes(table: string): Fiche[] {
    const l = this.de(table);
    return [...l.reelles, ...l.formation];
  }

  /** Replaces a table's records, as a change made elsewhere (a new snapshot); listeners hear of it. */
  remplacer(table: string, fiches: readonly Fiche[]): void {
    this.listes.set(table, separer([...fiches]));
    this.annoncer(table);
  }

  private annoncer(table: string): void {
    for (const ecouteur of [...this.ecouteurs]) ecouteur(table);
  }

  async lire(table: string, formation: boolean): Promise<ResultatLecture> {
    if (!estTableModule(table)) return { ok: false, message: inconnue(table) };
    const l = this.de(table);
    return { ok: true, fiches: formation ? l.formation : l.reelles };
  }

  async ecrire(table: string, fiche: FicheEntree, options: OptionsEcriture): Promise<ResultatEcriture> {
    if (!estTableModule(table)) return { ok: false, message: `Enregistrement non appliqué\u00a0: ${inconnue(table)}` };
    if (this.echec !== null) return { ok: false, message: this.echec };
    const maintenant = horodatageIso();
    const id = fiche.id === undefined || fiche.id === null || fiche.id === '' ? nouvelUuid() : String(fiche.id);
    const stockee = this.toutes(table).find((f) => f.id === id);
    const op = fiche.op_uuid ? String(fiche.op_uuid) : nouvelUuid();
    if (stockee && stockee.op_uuid === op) return { ok: true, fiche: stockee };
    const nouvelle: Fiche = {
      ...stockee,
      ...fiche,
      id,
      op_uuid: op,
      version_enregistrement: (Number(stockee?.version_enregistrement) || 0) + 1,
      cree_le: stockee?.cree_le || maintenant,
      modifie_le: maintenant,
      est_exemple: typeof fiche.est_exemple === 'boolean' ? fiche.est_exemple : stockee?.est_exemple === true,
      est_formation: options.formation,
    };
    this.listes.set(table, appliquer(this.de(table), { fiches: [nouvelle] }));
    if (options.annoncer) this.annoncer(table);
    return { ok: true, fiche: nouvelle };
  }

  async supprimer(table: string, ids: readonly string[], options?: OptionsSuppression): Promise<ResultatSuppression> {
    if (!estTableModule(table)) return { ok: false, message: `Suppression non appliquée\u00a0: ${inconnue(table)}` };
    if (this.echec !== null) return { ok: false, message: this.echec };
    this.listes.set(table, appliquer(this.de(table), { retires: ids.map(String) }));
    if (options?.annoncer) this.annoncer(table);
    return { ok: true, nombre: ids.length };
  }

  async compter(): Promise<ResultatComptage> {
    const comptages: Comptages = Object.fromEntries(MODULES.map((m) => [m.id, this.de(m.table).reelles.length]));
    return { ok: true, comptages };
  }

  abonner(ecouteur: (table: string) => void): () => void {
    this.ecouteurs.add(ecouteur);
    return () => void this.ecouteurs.delete(ecouteur);
  }
}
