// A module's list prepared while its table is read: the source hands over
// each slice as it comes, and the page, otherwise waiting for the store,
// works out what the list's first paint needs (the sort keys of the sorted
// column, the wide table's measures, the indicators). Once the list is in,
// that work is used only if it saw exactly the list's records; otherwise the
// list is prepared as usual.
import type { DefinitionModule } from '../../core/modules/types';
import { estFormation } from '../../core/source/listes';
import type { Fiche } from '../../core/types-base';
import { CumulIndicateurs, cleDeTri, genreColonne, type CleTri, type GenreTri } from './liste';
import { MesureProgressive, type MesuresListe } from './mesures-liste';
import { valeursNouvelles } from './disposition-liste';

export class PreparationListe {
  private readonly vues = new WeakSet<Fiche>();
  private nombre = 0;
  private readonly genre: GenreTri;
  /** Sort key of every value met in the sorted column. */
  readonly cles = new Map<unknown, CleTri>();
  private readonly valeursTri = new Set<unknown>();
  private readonly mesure: MesureProgressive;
  private readonly cumul: CumulIndicateurs | null;

  constructor(
    readonly module: DefinitionModule,
    readonly formation: boolean,
    devise: string,
    /** The column the list opens sorted by; '' for none. */
    readonly colonne: string,
  ) {
    this.genre = genreColonne(module, colonne);
    this.mesure = new MesureProgressive(module, devise);
    this.cumul = CumulIndicateurs.possible(module) ? new CumulIndicateurs(module) : null;
  }

  /** A slice of the table: both kinds of records, only this list's kind is kept. */
  ajouter(tranche: readonly Fiche[]): void {
    const gardees = tranche.filter((f) => estFormation(f) === this.formation);
    for (let i = 0; i < gardees.length; i++) this.vues.add(gardees[i]);
    if (this.colonne) {
      const nouvelles: unknown[] = [];
      valeursNouvelles(gardees, this.colonne, this.valeursTri, nouvelles);
      for (const v of nouvelles) this.cles.set(v, cleDeTri(v, this.genre));
    }
    this.nombre += gardees.length;
    this.mesure.ajouter(gardees);
    this.cumul?.ajouter(gardees);
  }

  /** Whether the slices held exactly the records of `liste`: no more, no fewer, none changed since. */
  couvre(liste: readonly Fiche[]): boolean {
    return liste.length === this.nombre && liste.every((f) => this.vues.has(f));
  }

  /** The indicators' values over every covered record (the list shown whole); null when a formula cannot be totalled by slices. */
  indicateurs(): number[] | null {
    return this.cumul?.valeurs() ?? null;
  }

  /** The wide table's measures, valid for any order of the covered records. */
  mesures(): MesuresListe {
    return this.mesure.resultat();
  }
}
