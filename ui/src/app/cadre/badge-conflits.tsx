// The conflicts waiting to be settled, shown above the header on every screen
// until they are: the dialog may be closed, the conflicts are not forgotten.
import { Icone } from '../../ui/icone';
import { texteConflitsEnAttente } from '../../exchange/conflits/comparaison';
import { ouvrirConflits } from '../controleur/etat-echanges';
import { useControleur, useEtat } from '../controleur/contexte';

export function BadgeConflits() {
  const c = useControleur();
  const { conflits, dialogueConflits } = useEtat();
  if (conflits.length === 0) return null;
  return (
    <div className="bandeau bandeau-conflits">
      <button
        type="button"
        className="bouton-conflits"
        aria-haspopup="dialog"
        aria-expanded={dialogueConflits}
        onClick={() => ouvrirConflits(c)}
      >
        <Icone nom="alerte" taille={18} />
        <span>{texteConflitsEnAttente(conflits.length)}</span>
      </button>
    </div>
  );
}
