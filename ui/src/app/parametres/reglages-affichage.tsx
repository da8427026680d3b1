// Form display sliders with their live preview; every change is applied and
// saved for the current account at once.
import { useId } from 'react';
import { useControleur, useEtat } from '../controleur/contexte';
import { ECART_MAX, ECART_MIN, HAUTEUR_MAX, HAUTEUR_MIN, affichageParDefaut } from '../../modules/affichage-formulaire';

export function ReglagesAffichage({ telephone }: { telephone: boolean }) {
  const c = useControleur();
  const { affichage } = useEtat();
  const id = useId();
  const unite = telephone ? 'dp' : 'px';
  return (
    <div className="reglages-affichage">
      <div className="reglage">
        <label htmlFor={`${id}-h`}>
          Hauteur ({affichage.hauteurChampPx} {unite})
        </label>
        <input
          id={`${id}-h`}
          type="range"
          min={HAUTEUR_MIN}
          max={HAUTEUR_MAX}
          step={1}
          value={affichage.hauteurChampPx}
          onChange={(e) => c.changerAffichage({ hauteurChampPx: Number(e.target.value) })}
        />
      </div>
      <div className="reglage">
        <label htmlFor={`${id}-e`}>
          Écart libellé ({affichage.espacementLibellePx} {unite})
        </label>
        <input
          id={`${id}-e`}
          type="range"
          min={ECART_MIN}
          max={ECART_MAX}
          step={1}
          value={affichage.espacementLibellePx}
          onChange={(e) => c.changerAffichage({ espacementLibellePx: Number(e.target.value) })}
        />
      </div>
      <div className="apercu-affichage">
        <p className="apercu-affichage-titre">Aperçu immédiat (mémorisé pour votre compte)</p>
        <label className="champ-apercu" htmlFor={`${id}-x`}>
          <span>Exemple de libellé</span>
          <input
            id={`${id}-x`}
            type="text"
            readOnly
            value={
              telephone
                ? 'Saisie 40 dp / 2 dp — compacte et confortable'
                : 'Saisie confortable 16 px — hauteur et espacement appliqués'
            }
          />
        </label>
      </div>
      <button type="button" className="bouton" onClick={() => c.changerAffichage(affichageParDefaut(telephone))}>
        {telephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
      </button>
    </div>
  );
}
