// The module screen's form: the values typed, the computed fields, the
// errors found on saving, and the draft of a new record kept in local
// storage until it is saved or abandoned.
import { useEffect, useId, useMemo, useRef, useState } from 'react';
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import {
  EVENEMENT_ABANDON_FORMULAIRE,
  ecrireBrouillon,
  lireBrouillon,
  supprimerBrouillon,
  validerFormulaire,
  valeursCalculees,
  valeursEdition,
  valeursNouvelleFiche,
} from './formulaire-logique';

/** The record being edited and the version the edit started from; null for a new record. */
/** The record being edited: its id, its version and the record itself as the form found it. */
export type Edition = { id: string; version: number; depart: Fiche } | null;

export function useFormulaireModule(module: DefinitionModule, formation: boolean) {
  const [edition, setEdition] = useState<Edition>(null);
  const [valeurs, setValeurs] = useState<Valeurs>({});
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [sale, setSale] = useState(false);
  const prefixeIds = useId();

  const commencer = (v: Valeurs, e: Edition) => {
    setValeurs(v);
    setEdition(e);
    setErreurs({});
    setSale(false);
  };

  /** A new record from the draft left last time, with `preremplies` on top (a form asked for by another screen). */
  const nouveau = (preremplies: Valeurs = {}) =>
    commencer({ ...valeursNouvelleFiche(module, lireBrouillon(module.id, formation)), ...preremplies }, null);

  const modifier = (f: Fiche) => {
    const v = Number(f.version_enregistrement);
    commencer(valeursEdition(module, f), { id: f.id, version: Number.isInteger(v) && v > 0 ? v : 1, depart: f });
  };

  const changerValeur = (cle: string, v: unknown) => {
    setValeurs((actuelles) => {
      const suivantes = { ...actuelles, [cle]: v };
      if (!edition) ecrireBrouillon(module.id, formation, suivantes);
      return suivantes;
    });
    setErreurs((e) => {
      if (!e[cle]) return e;
      const { [cle]: _retire, ...reste } = e;
      return reste;
    });
    setSale(true);
  };

  const calculees = useMemo(() => valeursCalculees(module, valeurs), [module, valeurs]);

  /** Checks the form; on a fault shows the messages and moves the focus to the first field at fault. */
  const valider = (): boolean => {
    const trouvees = validerFormulaire(module, calculees);
    if (Object.keys(trouvees).length === 0) return true;
    setErreurs(trouvees);
    document.getElementById(`${prefixeIds}-${Object.keys(trouvees)[0]}`)?.focus();
    return false;
  };

  /** Saved: a new record's draft is spent. */
  const enregistre = () => {
    if (!edition) supprimerBrouillon(module.id, formation);
    setSale(false);
  };

  /** The form gives way to the list or a sheet. */
  const fermer = () => {
    setEdition(null);
    setErreurs({});
    setSale(false);
  };

  /** A module opened or training mode switched: an empty form. */
  const reinitialiser = () => {
    fermer();
    setValeurs({});
  };

  // Abandoning a new record forgets its draft: the next one starts clean.
  const abandonnerBrouillon = () => {
    if (!edition) supprimerBrouillon(module.id, formation);
  };
  const abandon = useRef(abandonnerBrouillon);
  abandon.current = abandonnerBrouillon;
  useEffect(() => {
    const quitter = () => abandon.current();
    window.addEventListener(EVENEMENT_ABANDON_FORMULAIRE, quitter);
    return () => window.removeEventListener(EVENEMENT_ABANDON_FORMULAIRE, quitter);
  }, []);

  return {
    edition,
    calculees,
    erreurs,
    sale,
    prefixeIds,
    nouveau,
    modifier,
    changerValeur,
    valider,
    enregistre,
    fermer,
    reinitialiser,
    abandonnerBrouillon,
  };
}

export type FormulaireModule = ReturnType<typeof useFormulaireModule>;
