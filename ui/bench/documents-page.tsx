// Page used by the documents benchmark and browser tests: real documents from
// the orders module, the real preview, PDF engine, printing and download.
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { STRUCTURE_DEFAUT } from '../src/core/structure';
import { module1 } from '../src/core/modules/module1-commandes';
import { modeleDocument } from '../src/documents/modele-document';
import type { DocumentAssemble } from '../src/documents/document';
import { documentPdfBase64, documentVierge, exporterPdf, preparerImages } from '../src/documents/pdf/export-pdf';
import { rendreSurPlace } from '../src/documents/pdf/rendu-pdf';
import { imprimerDocument, pageImpression } from '../src/documents/impression';
import { ApercuA4 } from '../src/documents/apercu/apercu-a4';
import type { Orientation } from '../src/documents/preferences-documents';
import '../src/styles.css';
import '../src/ui/kit.css';

const structure = { ...STRUCTURE_DEFAUT, niveaux: ['Couture sur mesure'], nomOrganisme: 'Atelier Grâce Couture' };

function liste(n: number, orientation: Orientation, titre = 'État — Commandes & Tenues'): DocumentAssemble {
  const fiches = Array.from({ length: n }, (_, i) => ({
    id: `id-${i}`, numero_commande: `CMD-${String(i + 1).padStart(5, '0')}`, date_commande: '01/12/2026',
    date_livraison: '08/12/2026', nom_cliente: `Cliente <${i + 1}> & fille`, type_tenue: 'Robe pagne / Wax',
    tissu_fourni: 'Tissu apporté par cliente', quantite: 1 + (i % 3), prix_unitaire: 12500, montant_total: 12500 * (1 + (i % 3)),
  }));
  return modeleDocument({ module: module1, fiches, titre, orientation, genre: 'liste', structure, maintenant: new Date(2026, 11, 1) });
}

/** Orders whose texts used to break inside their cells: long amounts, dates, hyphenated names. */
function listeLongue(n: number, orientation: Orientation): DocumentAssemble {
  const fiches = Array.from({ length: n }, (_, i) => ({
    id: `long-${i}`, numero_commande: `CMD-2026-${String(i + 1).padStart(5, '0')}`, date_commande: '29/11/2026',
    date_livraison: '15/12/2026', nom_cliente: `Marie-Noëlle Mbemba-Nkounkou ${i + 1}`, type_tenue: 'Robe de cérémonie/soirée brodée',
    tissu_fourni: 'Oui', quantite: 3, prix_unitaire: 1234567, montant_total: 3703701 + i, montant_verse: 1350000,
  }));
  return modeleDocument({ module: module1, fiches, titre: 'État — Commandes & Tenues', orientation, genre: 'liste', structure, maintenant: new Date(2026, 10, 29) });
}

const image = () => new Promise<void>((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));

let racine: Root | null = null;
let courant: DocumentAssemble | null = null;

/** Longest task the page ran while `f` was at work: how long its screen was frozen. */
async function plusLongueTache<T>(f: () => Promise<T>): Promise<{ resultat: T; tacheMax: number }> {
  let tacheMax = 0;
  const observateur = new PerformanceObserver((l) => {
    for (const e of l.getEntries()) tacheMax = Math.max(tacheMax, e.duration);
  });
  observateur.observe({ type: 'longtask' });
  const resultat = await f();
  // Entries are delivered after the task that ends: one more turn to get them.
  await new Promise((ok) => setTimeout(ok, 50));
  for (const e of observateur.takeRecords()) tacheMax = Math.max(tacheMax, e.duration);
  observateur.disconnect();
  return { resultat, tacheMax };
}

const api = {
  /** One PDF, through the worker as the application does, or on the page as without one. */
  async pdf(n: number, orientation: Orientation, surLaPage = false) {
    const doc = liste(n, orientation);
    const t0 = performance.now();
    const { resultat: b64, tacheMax } = await plusLongueTache(async () =>
      surLaPage ? rendreSurPlace(await preparerImages(doc)) : documentPdfBase64(doc),
    );
    return { ms: performance.now() - t0, octets: Math.floor((b64.length * 3) / 4), tacheMax };
  },
  ouvrirApercu(n: number, orientation: Orientation, long = false) {
    const fabrique = long ? listeLongue : liste;
    courant = fabrique(n, orientation);
    racine ??= createRoot(document.getElementById('root')!);
    const rendre = () =>
      racine!.render(
        <ApercuA4
          document={courant!}
          genre="liste"
          statut="Prêt."
          nomFichier={`module1-${courant!.orientation}.pdf`}
          onOrientation={(o) => {
            courant = fabrique(n, o);
            rendre();
          }}
          onImprimer={() => void imprimerDocument(courant!)}
          onEnregistrerPdf={async () => void (await exporterPdf(courant!, 'module1-liste', false))}
          onExterne={async () => void (await exporterPdf(courant!, 'module1-liste', true))}
          onFermer={() => racine!.render(<></>)}
        />,
      );
    flushSync(rendre);
  },
  /** Time from the "Suiv." click to the painted frame. */
  async pageSuivante() {
    const bouton = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Suiv.')!;
    const t0 = performance.now();
    bouton.click();
    await image();
    return performance.now() - t0;
  },
  exporter: (n: number) => exporterPdf(liste(n, 'portrait'), 'module1-portrait-test', false),
  vierge: () => documentVierge(module1, structure, 'landscape'),
  imprimer: () => imprimerDocument(liste(3, 'portrait', 'Bon <script>&"')),
  /** The printable page of a long list, as the hidden frame receives it. */
  pageImprimee: (n: number, orientation: Orientation) => pageImpression(listeLongue(n, orientation)),
};

declare global {
  interface Window {
    documents: typeof api;
  }
}
window.documents = api;
