// Side bar (tablets and wide screens), bottom bar and context bar (phones).
import { Icone } from '../../ui/icone';
import { MODULES } from '../../core/modules/liste-modules';
import { useControleur, useEtat } from '../controleur/contexte';
import { ECRANS, entreesMenu } from '../ecrans';

export function BarreLaterale({ large }: { large: boolean }) {
  const c = useControleur();
  const e = useEtat();
  const entree = (cle: string, icone: string, libelle: string, courant: boolean, action: () => void, titre = libelle) => (
    <li key={cle}>
      <button type="button" className="barre-laterale-entree" aria-current={courant ? 'page' : undefined} title={titre} onClick={action}>
        <Icone nom={icone} taille={large ? 20 : 22} />
        <span>{libelle}</span>
      </button>
    </li>
  );
  return (
    <nav id="barre-laterale" className={large ? 'barre-laterale barre-laterale-large' : 'barre-laterale'} aria-label="Navigation principale">
      <ul>
        {entree('accueil', 'accueil', 'Accueil', e.ecran === 'accueil', () => c.ouvrirEcran('accueil', true))}
        {MODULES.map((m) =>
          entree(m.id, m.icone, large ? m.nom : m.nomCourt, e.ecran === 'module' && e.moduleId === m.id, () => c.ouvrirModule(m.id), m.nom),
        )}
        {entreesMenu('laterale', c.droits, e.secondaire).map((x) =>
          entree(x.ecran, x.icone, x.libelle, e.ecran === x.ecran, () => c.ouvrirEcran(x.ecran)),
        )}
      </ul>
    </nav>
  );
}

export function BarreInferieure() {
  const c = useControleur();
  const e = useEtat();
  return (
    <nav className="barre-inferieure" aria-label="Navigation mobile">
      {MODULES.slice(0, 3).map((m) => (
        <button
          key={m.id}
          type="button"
          aria-current={e.ecran === 'module' && e.moduleId === m.id ? 'page' : undefined}
          onClick={() => c.ouvrirModule(m.id)}
        >
          <Icone nom={m.icone} />
          <span>{m.nomCourt}</span>
        </button>
      ))}
      <button type="button" aria-expanded={e.tiroirPlus} aria-controls="tiroir-plus" onClick={() => c.basculerTiroirPlus()}>
        <Icone nom="menu" />
        <span>Plus</span>
      </button>
    </nav>
  );
}

export function BarreContextuelle() {
  const c = useControleur();
  const { ecran } = useEtat();
  const def = ECRANS[ecran];
  return (
    <div className="barre-contextuelle">
      <button type="button" className="bouton bouton-discret" onClick={() => c.allerEnArriere()}>
        <Icone nom="chevron-gauche" />
        <span>Retour</span>
      </button>
      <p className="barre-contextuelle-titre">{def.titreDefaut}</p>
      {def.afficherBoutonAccueil && (
        <button type="button" className="bouton bouton-discret" onClick={() => c.ouvrirEcran('accueil', true)}>
          <Icone nom="accueil" />
          <span>Accueil</span>
        </button>
      )}
    </div>
  );
}
