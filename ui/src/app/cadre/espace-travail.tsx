// The workspace frame: banners, header, menus, bars and the current screen.
import { useMemo, type ReactNode } from 'react';
import { moduleParId } from '../../core/modules/liste-modules';
import { EcranModule } from '../../modules/ecran-module/ecran-module';
import { normaliserRole } from '../../core/roles';
import { useControleur, useEtat } from '../controleur/contexte';
import { ECRANS, type IdEcran } from '../controleur/ecrans';
import { GardeNavigation } from '../controleur/garde-navigation';
import { EcranParametres } from '../parametres/ecran-parametres';
import { TableauDeBord } from '../../modules/tableau-de-bord/tableau-de-bord';
import { EcranJournal } from '../../exchange/journal-ecran/ecran-journal';
import { BandeauFormation, BandeauSecondaire } from './bandeaux';
import { BarreContextuelle, BarreInferieure, BarreLaterale } from './barres';
import type { Disposition } from './disposition';
import { EnTete } from './en-tete';
import { MenuPlus, MenuPrincipal } from './menus';
import './cadre.css';

/** Screens whose content arrives with later work: title and one neutral line. */
const TEXTES_ATTENTE: Partial<Record<IdEcran, string>> = {
  equipe: "Les collaborateurs, les invitations et le partage sur le réseau local de l'atelier se gèrent ici.",
  formation: "Le parcours de formation et ses quiz s'ouvrent ici.",
  aide: "Le guide pas-à-pas de l'application s'ouvre ici.",
  apropos: "Les informations sur l'application s'affichent ici.",
};

function EcranCourant({ disposition }: { disposition: Disposition }) {
  const c = useControleur();
  const e = useEtat();
  // Stable callbacks: the module screen reports through effects that depend on them.
  const rappels = useMemo(
    () => ({
      onSale: (sale: boolean) => c.signalerSale(sale),
      onSousVue: (v: 'liste' | 'formulaire' | 'fiche') => c.signalerSousVue(v),
      onFormation: () => c.activerFormation(),
      onDonneesChangees: () => c.donneesChangees(),
    }),
    [c],
  );
  switch (e.ecran) {
    case 'accueil':
      return <TableauDeBord telephone={disposition === 'telephone'} />;
    case 'module': {
      const module = moduleParId(e.moduleId);
      if (!module) return null;
      return (
        <EcranModule
          key={`${module.id}:${e.jetonNavigation}`}
          module={module}
          utilisateur={c.utilisateur}
          role={normaliserRole(e.compte?.role)}
          devise={e.structure.devise}
          structure={e.structure}
          formation={e.formation}
          source={c.source}
          {...rappels}
        />
      );
    }
    case 'parametres':
      return <EcranParametres telephone={disposition === 'telephone'} />;
    case 'journal':
      return <EcranJournal />;
    default:
      return (
        <section className="ecran-attente">
          <h1>{ECRANS[e.ecran].titreDefaut}</h1>
          <p>{TEXTES_ATTENTE[e.ecran]}</p>
        </section>
      );
  }
}

export function EspaceTravail({ disposition, bandeauSecondaire }: { disposition: Disposition; bandeauSecondaire?: ReactNode }) {
  const e = useEtat();
  const def = ECRANS[e.ecran];
  const telephone = disposition === 'telephone';
  const barreInferieure =
    telephone && def.afficherBarreInferieure && !(e.ecran === 'module' && e.sousVue !== 'liste');
  return (
    <div
      className="espace"
      data-disposition={disposition}
      data-ecran={e.ecran === 'module' ? `module:${e.moduleId}` : e.ecran}
      data-barre-inferieure={barreInferieure ? 'oui' : 'non'}
      data-barre-laterale={!telephone && !(disposition === 'large' && e.barreLateraleRepliee) ? 'oui' : 'non'}
    >
      {e.secondaire && (bandeauSecondaire ?? <BandeauSecondaire enAttente={0} onSynchroniser={() => undefined} />)}
      {e.formation && <BandeauFormation />}
      <EnTete disposition={disposition} />
      <div className="espace-corps">
        {!telephone && !(disposition === 'large' && e.barreLateraleRepliee) && <BarreLaterale large={disposition === 'large'} />}
        <main className="espace-principal" id="contenu">
          {telephone && def.afficherBarreContextuelle && <BarreContextuelle />}
          <div className="espace-ecran">
            <EcranCourant disposition={disposition} />
          </div>
        </main>
      </div>
      {e.navigationEnAttente && <GardeNavigation />}
      {e.tiroirModules && <MenuPrincipal />}
      {e.tiroirPlus && <MenuPlus />}
      {barreInferieure && <BarreInferieure />}
    </div>
  );
}
