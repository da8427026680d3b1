// Toolbar of the alignment mode: the target, its scope, horizontal and
// vertical alignment, margins, and a reset of the module's settings.
import type { DefinitionModule } from '../../core/modules/types';
import {
  LIGNE_ENTETE, alignementResolu, type Densite, type Horizontal, type PreferencesTableau, type Vertical,
} from '../../documents/preferences-tableau';
import { champDe } from './presentation-liste';
import type { CibleAlignement } from './table-large';

export type Portee = 'cellule' | 'colonne';

export interface ProprietesBarreAlignement {
  module: DefinitionModule;
  preferences: PreferencesTableau;
  cible: CibleAlignement | null;
  portee: Portee;
  onPortee: (p: Portee) => void;
  onHorizontal: (h: Horizontal) => void;
  onVertical: (v: Vertical) => void;
  onMarges: (d: Densite) => void;
  onReinitialiser: () => void;
}

function Groupe<T extends string>({
  nom, choix, actif, desactive, onChoix,
}: {
  nom: string;
  choix: ReadonlyArray<[T, string]>;
  actif: T | undefined;
  desactive?: boolean;
  onChoix: (v: T) => void;
}) {
  return (
    <div className="groupe-alignement" role="group" aria-label={nom}>
      <span className="groupe-alignement-nom">{nom}</span>
      {choix.map(([v, texte]) => (
        <button
          key={v}
          type="button"
          className={actif === v ? 'bouton bouton-petit choix-actif' : 'bouton bouton-petit'}
          aria-pressed={actif === v}
          disabled={desactive}
          onClick={() => onChoix(v)}
        >
          {texte}
        </button>
      ))}
    </div>
  );
}

export function BarreAlignement(p: ProprietesBarreAlignement) {
  const { module, preferences, cible } = p;
  let libelleCible = 'Cliquez sur une cellule du tableau';
  let actuel: { h: Horizontal; v: Vertical; pad: Densite } = { h: 'left', v: 'middle', pad: preferences.densiteGlobale };
  if (cible) {
    const champ = champDe(module, cible.cle);
    const nomColonne = champ?.libelle ?? cible.cle;
    libelleCible = cible.type === 'colonne' ? `En-tête · ${nomColonne}` : `Ligne ${cible.ligne} · ${nomColonne}`;
    actuel = alignementResolu(preferences, cible.type === 'colonne' ? LIGNE_ENTETE : cible.ligneId, cible.cle, champ?.type ?? 'texte');
  }
  return (
    <section className="barre-alignement" aria-label="Alignement et espacement des cellules du tableau">
      <h2 className="barre-alignement-titre">Alignement et espacement des cellules du tableau</h2>
      <p className="barre-alignement-cible" aria-live="polite">
        {libelleCible}
      </p>
      <div className="barre-alignement-groupes">
        <Groupe<Portee>
          nom="Portée"
          choix={[['cellule', 'Cellule'], ['colonne', 'Colonne']]}
          actif={cible ? p.portee : undefined}
          desactive={!cible}
          onChoix={p.onPortee}
        />
        <Groupe<Horizontal>
          nom="Horizontal"
          choix={[['left', 'Gauche'], ['center', 'Centré'], ['right', 'Droite']]}
          actif={actuel.h}
          desactive={!cible}
          onChoix={p.onHorizontal}
        />
        <Groupe<Vertical>
          nom="Vertical"
          choix={[['top', 'Haut'], ['middle', 'Milieu'], ['bottom', 'Bas']]}
          actif={actuel.v}
          desactive={!cible}
          onChoix={p.onVertical}
        />
        <Groupe<Densite>
          nom="Marges"
          choix={[['compact', 'Compact'], ['normal', 'Normal'], ['confort', 'Confort']]}
          actif={actuel.pad}
          onChoix={p.onMarges}
        />
        <button type="button" className="bouton bouton-petit" onClick={p.onReinitialiser}>
          Réinitialiser
        </button>
      </div>
    </section>
  );
}
