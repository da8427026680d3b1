// The workspace frame: banners, header, menus, bars and the current screen.
import { Suspense, type ReactNode } from 'react';
import { useControleur, useEtat } from '../controleur/contexte';
import { ECRANS, ecranAutorise } from '../ecrans';
import { GardeNavigation } from '../controleur/garde-navigation';
import { DialoguesEchanges } from './dialogues-echanges';
import { BandeauFormation, BandeauSecondaire } from './bandeaux';
import { BadgeConflits } from './badge-conflits';
import { BarreContextuelle, BarreInferieure, BarreLaterale } from './barres';
import type { Disposition } from '../../ui/disposition';
import { EnTete } from './en-tete';
import { MenuPlus, MenuPrincipal } from './menus';
import './cadre.css';

/** The current screen from the registry; a screen with no content yet shows its title and waiting line. */
function EcranCourant({ disposition }: { disposition: Disposition }) {
  const c = useControleur();
  const e = useEtat();
  const def = ECRANS[e.ecran];
  // The gate also holds here: whatever led to a screen, a role that may not open it sees nothing of it.
  if (!ecranAutorise(e.ecran, c.droits, e.secondaire)) return null;
  const attente = (
    <section className="ecran-attente">
      <h1>{def.titreDefaut}</h1>
      {def.texteAttente && <p>{def.texteAttente}</p>}
    </section>
  );
  if (!def.rendre) return attente;
  return <Suspense fallback={attente}>{def.rendre({ c, e, telephone: disposition === 'telephone' })}</Suspense>;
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
      <BadgeConflits />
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
      <DialoguesEchanges />
      {e.tiroirModules && <MenuPrincipal />}
      {e.tiroirPlus && <MenuPlus />}
      {barreInferieure && <BarreInferieure />}
    </div>
  );
}
