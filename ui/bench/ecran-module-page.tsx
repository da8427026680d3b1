// Page of the module-screen benchmark: the real EcranModule on a real
// IndexedDB holding many orders, with hooks the runner drives. Reports
// numbers; never judges them.
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import '../src/styles.css';
import { BaseLocale } from '../src/core/base-locale';
import { STRUCTURE_DEFAUT } from '../src/core/structure';
import type { Fiche } from '../src/core/types-base';
import { EcranModule, oublierEtatsVues } from '../src/modules/ecran-module/ecran-module';
import { SourceLocale } from '../src/core/source/source-locale';
import { champsCommande, moduleCommandes as module1 } from './commandes';

const base = new BaseLocale('banc-ecran-module');
// One source per page load, as in the application: the first opening reads.
const source = new SourceLocale(base);
let racine: Root | undefined;

function commande(i: number): Fiche {
  const maintenant = new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString();
  return {
    ...champsCommande(i, 5),
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    op_uuid: `10000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    version_enregistrement: 1,
    cree_le: maintenant,
    modifie_le: maintenant,
    est_exemple: false,
    est_formation: false,
  } as Fiche;
}

async function preparer(n: number): Promise<number> {
  await base.open();
  const t = base.table(module1.table);
  if ((await t.count()) !== n) {
    await t.clear();
    for (let debut = 0; debut < n; debut += 2000) {
      await t.bulkPut(Array.from({ length: Math.min(2000, n - debut) }, (_, k) => commande(debut + k)));
    }
  }
  return t.count();
}

/** Resolves after the frame that follows `pret()` becoming true has been painted. */
function apresPeinture(pret: () => boolean): Promise<number> {
  return new Promise((ok) => {
    const image = () => {
      if (!pret()) return requestAnimationFrame(image);
      // The task queued from inside a frame callback runs once that frame is painted.
      setTimeout(() => ok(performance.now()), 0);
    };
    requestAnimationFrame(image);
  });
}

const lignes = () => document.querySelectorAll('tbody tr[data-ligne]');

async function ouvrir(): Promise<number> {
  racine?.unmount();
  oublierEtatsVues();
  window.scrollTo(0, 0);
  const conteneur = document.getElementById('root')!;
  const debut = performance.now();
  racine = createRoot(conteneur);
  flushSync(() =>
    racine!.render(
      <EcranModule
        module={module1}
        utilisateur="banc"
        role="proprietaire"
        devise="FCFA"
        structure={STRUCTURE_DEFAUT}
        formation={false}
        source={source}
        onSale={() => undefined}
        onSousVue={() => undefined}
        onFormation={() => undefined}
        onDonneesChangees={() => undefined}
      />,
    ),
  );
  const fin = await apresPeinture(() => lignes().length > 0);
  return fin - debut;
}

/** Time from the next event of this type to the frame painted after it. */
function armer(type: string): Promise<number> {
  return new Promise((ok) => {
    document.addEventListener(
      type,
      (e) => {
        const debut = e.timeStamp;
        void apresPeinture(() => true).then((fin) => ok(fin - debut));
      },
      { capture: true, once: true },
    );
  });
}

async function defiler(): Promise<number> {
  const premiere = () => Number((lignes()[0] as HTMLElement | undefined)?.dataset.ligne ?? -1);
  const avant = premiere();
  const debut = performance.now();
  window.scrollBy(0, window.innerHeight);
  const fin = await apresPeinture(() => premiere() !== avant);
  return fin - debut;
}

/** What the workspace does once the dashboard shows: the source reads the table for the counts. */
async function precharger(): Promise<number> {
  const debut = performance.now();
  await source.lire(module1.table, false);
  return performance.now() - debut;
}

Object.assign(window, { banc: { preparer, precharger, ouvrir, armer, defiler, lignes: () => lignes().length } });
