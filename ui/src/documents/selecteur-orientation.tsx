// Portrait / landscape choice of an A4 document, as a radio group of two
// buttons (arrow keys move the choice, as in any radio group).
import type { KeyboardEvent } from 'react';
import { nomOrientation, orientationRecommandee, type Orientation, type TypeDocument } from './preferences-documents';
import './selecteur-orientation.css';

export interface ProprietesSelecteurOrientation {
  valeur: Orientation;
  type: TypeDocument;
  onChange: (o: Orientation) => void;
  compact?: boolean;
  prefixe?: string;
  /** Name of the radio group; the preview uses its own. */
  nomAccessible?: string;
  /** Id of a text telling which document the group is for (several on one screen). */
  decritPar?: string;
}

const CHOIX: Orientation[] = ['portrait', 'landscape'];

export function SelecteurOrientation({
  valeur, type, onChange, compact = false, prefixe = 'orientation',
  nomAccessible = 'Orientation du document A4 (impression et PDF)', decritPar,
}: ProprietesSelecteurOrientation) {
  const clavier = (e: KeyboardEvent<HTMLButtonElement>) => {
    const avant = e.key === 'ArrowLeft' || e.key === 'ArrowUp';
    const apres = e.key === 'ArrowRight' || e.key === 'ArrowDown';
    if (!avant && !apres) return;
    e.preventDefault();
    const suivante: Orientation = valeur === 'portrait' ? 'landscape' : 'portrait';
    onChange(suivante);
    e.currentTarget.parentElement?.querySelector<HTMLButtonElement>(`[data-orientation="${suivante}"]`)?.focus();
  };
  return (
    <div
      role="radiogroup"
      aria-label={nomAccessible}
      aria-describedby={decritPar}
      className={compact ? 'selecteur-orientation selecteur-orientation-compact' : 'selecteur-orientation'}
      data-testid={`${prefixe}-selecteur`}
    >
      <span className="selecteur-orientation-libelle" aria-hidden="true">Orientation :</span>
      {CHOIX.map((o) => (
        <button
          key={o}
          type="button"
          role="radio"
          aria-checked={valeur === o}
          tabIndex={valeur === o ? 0 : -1}
          data-orientation={o}
          data-testid={`${prefixe}-${o}`}
          className={valeur === o ? 'bouton bouton-principal' : 'bouton'}
          onClick={() => valeur !== o && onChange(o)}
          onKeyDown={clavier}
        >
          {nomOrientation(o)}
        </button>
      ))}
      {!compact && (
        <span className="selecteur-orientation-conseil">(Recommandé : {nomOrientation(orientationRecommandee(type))})</span>
      )}
    </div>
  );
}
