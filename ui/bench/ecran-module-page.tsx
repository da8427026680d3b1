// Page of the module-screen benchmark: the real EcranModule on a real
// IndexedDB holding many orders, with hooks the runner drives. Reports
// numbers; never judges them.
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import '../src/styles.css';
import { BaseLocale } from '../src/core/base-locale';
import { STRUCTURE_DEFAUT } from '../src/core/structure';
import { EcranModule, oublierEtatsVues } from '../src/modules/ecran-module/ecran-module';
import { SourceLocale } from '../src/core/source/source-locale';
import { moduleCommandes as module1 } from './commandes';
import { apresPeinture, commandeStockee, remplirTable } from './semis';

const base = new BaseLocale('banc-ecran-module');
// One source per page load, as in the application: the first opening reads.
const source = new SourceLocale(base);
let racine: Root | undefined;

async function preparer(n: number): Promise<number> {
  await base.open();
  return remplirTable(base, module1.table, n, commandeStockee);
}

const lignes = () => document.querySelectorAll('tbody tr[data-ligne]');

async function ouvrir(): Promise<{ lignes: number; entiere: number }> {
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
  // The rows first painted may be the first screen kept from the last load, inert while the table is read.
  const entiere = await apresPeinture(
    () => lignes().length > 0 && document.querySelector('.table-defilante[aria-busy]') === null,
  );
  return { lignes: fin - debut, entiere: entiere - debut };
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
