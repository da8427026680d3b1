// The modules drawer ("Menu principal") and the "Plus" drawer.
import { Icone } from '../../ui/icone';
import { MODULES } from '../../core/modules/liste-modules';
import { useControleur, useEtat } from '../controleur/contexte';
import { entreesMenu, type IdEcran } from '../ecrans';
import { SectionTiroir, Tiroir } from './tiroir';

function Entree({ icone, libelle, courant, onClick }: { icone: string; libelle: string; courant?: boolean; onClick: () => void }) {
  return (
    <li>
      <button type="button" className="tiroir-entree" aria-current={courant ? 'page' : undefined} onClick={onClick}>
        <Icone nom={icone} />
        <span>{libelle}</span>
      </button>
    </li>
  );
}

function useOuvrir() {
  const c = useControleur();
  return (ecran: IdEcran) => (ecran === 'accueil' ? c.ouvrirEcran('accueil', true) : c.ouvrirEcran(ecran));
}

function EntreesAffichageSession({ verrou }: { verrou: string }) {
  const c = useControleur();
  const { theme, secondaire } = useEtat();
  return (
    <>
      <Entree
        icone={theme === 'clair' ? 'mode-sombre' : 'mode-clair'}
        libelle={theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
        onClick={() => c.basculerTheme()}
      />
      <Entree
        icone={secondaire ? 'deconnexion' : 'cadenas'}
        libelle={secondaire ? 'Déconnexion Wi-Fi' : verrou}
        onClick={() => c.verrouiller()}
      />
    </>
  );
}

export function MenuPrincipal() {
  const c = useControleur();
  const e = useEtat();
  const ouvrir = useOuvrir();
  return (
    <Tiroir id="tiroir-modules" nomAccessible="Menu principal" cote="gauche" onFermer={() => c.fermerTiroirs()}>
      <SectionTiroir titre="Navigation">
        <Entree icone="accueil" libelle="Tableau de bord" courant={e.ecran === 'accueil'} onClick={() => ouvrir('accueil')} />
      </SectionTiroir>
      <SectionTiroir titre="Modules métier">
        {MODULES.map((m) => (
          <Entree
            key={m.id}
            icone={m.icone}
            libelle={m.nom}
            courant={e.ecran === 'module' && e.moduleId === m.id}
            onClick={() => c.ouvrirModule(m.id)}
          />
        ))}
      </SectionTiroir>
      <SectionTiroir titre="Administration & Outils">
        {entreesMenu('principal', c.droits, e.secondaire).map((x) => (
          <Entree key={x.ecran} icone={x.icone} libelle={x.libelle} courant={e.ecran === x.ecran} onClick={() => ouvrir(x.ecran)} />
        ))}
      </SectionTiroir>
      <SectionTiroir titre="Session & Affichage">
        <EntreesAffichageSession verrou="Verrouiller la session" />
      </SectionTiroir>
    </Tiroir>
  );
}

export function MenuPlus() {
  const c = useControleur();
  const e = useEtat();
  const ouvrir = useOuvrir();
  return (
    <Tiroir id="tiroir-plus" nomAccessible="Menu Plus" cote="bas" onFermer={() => c.fermerTiroirs()}>
      <SectionTiroir titre="Autres modules">
        {MODULES.slice(3).map((m) => (
          <Entree
            key={m.id}
            icone={m.icone}
            libelle={m.nomCourt}
            courant={e.ecran === 'module' && e.moduleId === m.id}
            onClick={() => c.ouvrirModule(m.id)}
          />
        ))}
      </SectionTiroir>
      <SectionTiroir titre="Administration & Outils">
        {entreesMenu('plus', c.droits, e.secondaire).map((x) => (
          <Entree key={x.ecran} icone={x.icone} libelle={x.libelle} courant={e.ecran === x.ecran} onClick={() => ouvrir(x.ecran)} />
        ))}
      </SectionTiroir>
      <SectionTiroir titre="Affichage & Session">
        <EntreesAffichageSession verrou="Verrouiller" />
      </SectionTiroir>
    </Tiroir>
  );
}
