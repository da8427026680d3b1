// The module screen's alignment mode: the table's alignment and margin
// settings of this module, the cell or column they apply to, and the switch.
import { useState } from 'react';
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import {
  LIGNE_ENTETE,
  changerDensite,
  enregistrerPreferencesTableau,
  nombreReglages,
  preferencesTableau,
  reinitialiserTableau,
  styleCellule,
  styleColonne,
  type Densite,
  type PreferencesTableau,
  type StyleCellule,
} from '../../documents/preferences-tableau';
import type { Portee } from './barre-alignement';
import type { CibleAlignement } from './table-large';

export function useAlignement(module: DefinitionModule) {
  const [actif, setActif] = useState(false);
  const [preferences, setPreferences] = useState<PreferencesTableau>(() => preferencesTableau(module.id));
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>('cellule');

  const sauver = (p: PreferencesTableau) => setPreferences(enregistrerPreferencesTableau(module.id, p));

  /** A click on a cell or a header targets it; `activer` (a double click) also turns the mode on. */
  const cibler = (c: CibleAlignement, activer: boolean) => {
    if (!actif && !activer) return;
    setCible(c);
    setPortee(c.type === 'colonne' ? 'colonne' : 'cellule');
    if (activer) setActif(true);
  };

  const appliquerStyle = (patch: StyleCellule) => {
    if (!cible) return;
    const ligneId = cible.type === 'colonne' ? LIGNE_ENTETE : cible.ligneId;
    sauver(
      portee === 'colonne'
        ? styleColonne(preferences, cible.cle, patch)
        : styleCellule(preferences, { ligneId, cle: cible.cle }, patch),
    );
  };

  /** Margins of the target, or of the whole table when nothing is targeted. */
  const changerMarges = (d: Densite) => (cible ? appliquerStyle({ pad: d }) : sauver(changerDensite(preferences, d)));

  /** Turns the mode on, targeting the first cell of the displayed list, or off. */
  const basculer = (premiere: Fiche | undefined) => {
    if (actif) {
      setActif(false);
      setCible(null);
      return;
    }
    setActif(true);
    if (premiere && module.colonnes[0]) {
      setCible({ type: 'cellule', ligneId: premiere.id, ligne: 1, cle: module.colonnes[0] });
      setPortee('cellule');
    }
  };

  /** A module opened: its own settings, the mode off. */
  const reinitialiser = () => {
    setActif(false);
    setCible(null);
    setPreferences(preferencesTableau(module.id));
  };

  return {
    actif,
    preferences,
    cible,
    portee,
    nombreReglages: nombreReglages(preferences),
    setPortee,
    cibler,
    appliquerStyle,
    changerMarges,
    basculer,
    reinitialiser,
    effacerReglages: () => setPreferences(reinitialiserTableau(module.id)),
  };
}

export type Alignement = ReturnType<typeof useAlignement>;
