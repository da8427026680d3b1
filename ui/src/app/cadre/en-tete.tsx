// Header of every post-loading screen. The entry screens (assistant, lock) get
// only the brand and the theme toggle.
import { useRef } from 'react';
import { Icone } from '../../ui/icone';
import { useControleur, useEtat } from '../controleur/contexte';
import { APPLICATION } from '../../core/application';
import { useTitreAjuste } from './ajuster-titre';
import type { Disposition } from '../../ui/disposition';

export function BoutonTheme({ className = 'bouton bouton-discret bouton-icone' }: { className?: string }) {
  const c = useControleur();
  const { theme } = useEtat();
  return (
    <button
      type="button"
      className={className}
      aria-label="Changer de thème"
      title={theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
      onClick={() => c.basculerTheme()}
    >
      <Icone nom={theme === 'clair' ? 'mode-sombre' : 'mode-clair'} />
    </button>
  );
}

function Marque({ telephone }: { telephone: boolean }) {
  const titre = useRef<HTMLSpanElement>(null);
  useTitreAjuste(titre, telephone, APPLICATION.nom);
  return (
    <div className="en-tete-marque">
      <img src="./favicon.svg" alt="" width={32} height={32} />
      <span ref={titre} className="en-tete-titre">
        {APPLICATION.nom}
      </span>
    </div>
  );
}

export function EnTete({ disposition, minimal = false }: { disposition: Disposition; minimal?: boolean }) {
  const c = useControleur();
  const e = useEtat();
  const telephone = disposition === 'telephone';
  if (minimal) {
    return (
      <header className="en-tete">
        <Marque telephone={telephone} />
        <div className="en-tete-actions">{!telephone && <BoutonTheme />}</div>
      </header>
    );
  }
  const identifiant = e.compte?.identifiant ?? '';
  return (
    <header className="en-tete">
      {e.ecran !== 'accueil' && disposition === 'tablette' && (
        <button type="button" className="bouton bouton-discret bouton-icone" aria-label="Retour" title="Retour" onClick={() => c.allerEnArriere()}>
          <Icone nom="chevron-gauche" />
        </button>
      )}
      {disposition !== 'large' ? (
        <button
          type="button"
          className="bouton bouton-discret"
          aria-expanded={e.tiroirModules}
          aria-controls="tiroir-modules"
          onClick={() => c.basculerTiroirModules()}
        >
          <Icone nom="menu" />
          <span className="libelle-modules">Modules</span>
        </button>
      ) : (
        <button
          type="button"
          className="bouton bouton-discret"
          aria-expanded={!e.barreLateraleRepliee}
          aria-controls="barre-laterale"
          onClick={() => c.basculerBarreLaterale()}
        >
          <Icone nom="menu" />
          <span>{e.barreLateraleRepliee ? 'Afficher menu' : 'Masquer menu'}</span>
        </button>
      )}
      <Marque telephone={telephone} />
      <div className="en-tete-actions">
        {!telephone && <BoutonTheme />}
        {c.droits.peutGererParametres && !e.secondaire && (
          <button
            type="button"
            className="bouton bouton-discret bouton-icone"
            aria-label="Paramètres"
            title="Paramètres"
            aria-current={e.ecran === 'parametres' ? 'page' : undefined}
            onClick={() => c.ouvrirEcran('parametres')}
          >
            <Icone nom="parametres" />
          </button>
        )}
        <button
          type="button"
          className="bouton bouton-discret bouton-icone"
          aria-label={e.secondaire ? 'Déconnecter la session Wi-Fi' : 'Verrouiller la session'}
          title={e.secondaire ? `Déconnexion (${identifiant})` : `Verrouiller (${identifiant})`}
          onClick={() => c.verrouiller()}
        >
          <Icone nom={e.secondaire ? 'deconnexion' : 'cadenas'} />
        </button>
      </div>
    </header>
  );
}
