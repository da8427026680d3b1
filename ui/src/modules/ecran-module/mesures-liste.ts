// What the wide table measures over every record of a displayed list, kept
// per list: the list state hands the same array back while its search,
// filter and sort stay, so a module opened again measures nothing. A list
// being read is measured slice by slice (`MesureProgressive`) and its result
// handed over once the list shows.
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { LargeursProgressives, PremieresMesurees, type LargeurColonne } from './disposition-liste';
import { champDe, texteCellule } from './presentation-liste';

export interface MesuresListe {
  module: DefinitionModule;
  devise: string;
  largeurs: LargeurColonne[];
  premieres: PremieresMesurees;
}

/** The wide table's measures of records fed in any order, in one or many slices. */
export class MesureProgressive {
  private readonly largeurs: LargeursProgressives;
  private readonly premieres = new PremieresMesurees();

  constructor(
    readonly module: DefinitionModule,
    readonly devise: string,
  ) {
    // The first column is measured once, by shape, for both.
    this.largeurs = new LargeursProgressives(module, devise, this.premieres);
  }

  ajouter(fiches: readonly Fiche[]): void {
    const cle = this.module.colonnes[0];
    const champ = champDe(this.module, cle);
    const premieres = this.premieres;
    for (let i = 0; i < fiches.length; i++) {
      const f = fiches[i];
      premieres.ajouter(texteCellule(champ, f[cle], this.devise), f.est_exemple === true ? 9 : 0);
    }
    this.largeurs.ajouter(fiches);
  }

  resultat(): MesuresListe {
    return { module: this.module, devise: this.devise, largeurs: this.largeurs.largeurs(), premieres: this.premieres };
  }
}

const mesuresParListe = new WeakMap<readonly Fiche[], MesuresListe>();

/** The measures of a list already measured (or handed over), if any. */
export function mesuresConnues(module: DefinitionModule, fiches: readonly Fiche[], devise: string): MesuresListe | undefined {
  const connues = mesuresParListe.get(fiches);
  return connues && connues.module === module && connues.devise === devise ? connues : undefined;
}

/** The measures of a displayed list: kept ones, else measured now. */
export function mesuresListe(module: DefinitionModule, fiches: readonly Fiche[], devise: string): MesuresListe {
  const connues = mesuresConnues(module, fiches, devise);
  if (connues) return connues;
  const m = new MesureProgressive(module, devise);
  m.ajouter(fiches);
  const r = m.resultat();
  mesuresParListe.set(fiches, r);
  return r;
}

/** Keeps measures taken beforehand over exactly the records of `fiches`. */
export function retenirMesures(fiches: readonly Fiche[], mesures: MesuresListe): void {
  mesuresParListe.set(fiches, mesures);
}
