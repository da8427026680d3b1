import type { BaseLocale } from '../../core/base-locale';
import { ecrireJson, lireJson } from '../../platform/stockage-local';
import { ajouterConflits, normaliserConflits, retirerConflit, type Conflit } from './conflit';

// Where pending conflicts wait until they are settled: the principal keeps
// them in its store, a phone (no store of its own) in the browser's local
// storage beside its offline queue. Each change reads the kept list and
// writes it back in one step, so two changes never lose one another.

/** Principal: the `meta` entry holding the list. */
export const CLE_CONFLITS = 'conflits_en_attente';
/** Phone: the local storage key. */
export const CLE_CONFLITS_TELEPHONE = 'korvel-wifi-pending-conflicts';

export const MESSAGE_CONFLITS_NON_GARDES =
  'Le conflit n’a pas pu être gardé sur cet appareil (stockage plein ou refusé)\u00a0: réglez-le avant de fermer la page.';

export interface DepotConflits {
  lire(): Promise<Conflit[]>;
  /** Adds (a conflict met again replaces itself); returns the list as kept. */
  ajouter(nouveaux: readonly Conflit[]): Promise<Conflit[]>;
  /** Removes a settled conflict; returns the list as kept. */
  retirer(conflit: Conflit): Promise<Conflit[]>;
}

export function depotConflitsBase(base: BaseLocale): DepotConflits {
  const lire = async () => normaliserConflits((await base.meta.get(CLE_CONFLITS))?.valeur);
  const changer = (f: (liste: Conflit[]) => Conflit[]) =>
    base.transaction('rw', base.meta, async () => {
      const liste = f(await lire());
      await base.meta.put({ cle: CLE_CONFLITS, valeur: liste });
      return liste;
    });
  return {
    lire,
    ajouter: (nouveaux) => changer((l) => ajouterConflits(l, nouveaux)),
    retirer: (conflit) => changer((l) => retirerConflit(l, conflit)),
  };
}

export function depotConflitsNavigateur(): DepotConflits {
  const lire = () => normaliserConflits(lireJson(CLE_CONFLITS_TELEPHONE));
  const changer = async (f: (liste: Conflit[]) => Conflit[]) => {
    const liste = f(lire());
    if (!ecrireJson(CLE_CONFLITS_TELEPHONE, liste)) throw new Error(MESSAGE_CONFLITS_NON_GARDES);
    return liste;
  };
  return {
    lire: async () => lire(),
    ajouter: (nouveaux) => changer((l) => ajouterConflits(l, nouveaux)),
    retirer: (conflit) => changer((l) => retirerConflit(l, conflit)),
  };
}
