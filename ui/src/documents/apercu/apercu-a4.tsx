// The A4 preview dialog: the document as sheets of paper, page by page, with
// zoom, full screen, orientation and the print / PDF / share actions.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Dialogue } from '../../ui/dialogue';
import { Icone } from '../../ui/icone';
import type { DocumentAssemble, GenreDocument } from '../document';
import { enregistrerFichier } from '../../platform/enregistrer-fichier';
import { documentPdfBase64, TYPE_PDF } from '../pdf/export-pdf';
import { enregistrerOrientation, nomOrientation, orientationOuPortrait, type Orientation } from '../preferences-documents';
import { SelecteurOrientation } from '../selecteur-orientation';
import { FeuilleA4 } from './feuille-a4';
import {
  dimensionsFeuille, nombrePages, pourcentageZoom, zoomAjuste, zoomPas, type ModeZoom,
} from './pagination';
import './apercu.css';

export interface ProprietesApercu {
  document: DocumentAssemble;
  genre: GenreDocument;
  /** The module screen's message line, shown when the preview has no status of its own. */
  statut?: string;
  /** Download name of the shared PDF: module id, orientation, ".pdf". */
  nomFichier: string;
  onOrientation: (o: Orientation) => void;
  onImprimer: () => void | Promise<void>;
  onEnregistrerPdf: () => Promise<void>;
  onExterne: () => Promise<void>;
  /** The WhatsApp summary of a single record. */
  onPartager?: () => void | Promise<void>;
  onFermer: () => void;
  /** Renders the PDF for list sharing; the module screen may pass its own. */
  produirePdf?: (doc: DocumentAssemble) => Promise<string>;
}

export function ApercuA4({
  document: doc, genre, statut = '', nomFichier, onOrientation, onImprimer, onEnregistrerPdf, onExterne,
  onPartager, onFermer, produirePdf = documentPdfBase64,
}: ProprietesApercu) {
  const orientation = orientationOuPortrait(doc.orientation);
  const feuille = dimensionsFeuille(orientation);
  const pages = nombrePages(doc);
  const [page, setPage] = useState(0);
  const [zoom, setZoom] = useState(1);
  const [mode, setMode] = useState<ModeZoom>('width');
  const [pleinEcran, setPleinEcran] = useState(false);
  const [statutLocal, setStatutLocal] = useState('');
  const [occupe, setOccupe] = useState(false);
  const scene = useRef<HTMLDivElement>(null);
  const feuilleRef = useRef<HTMLDivElement>(null);

  // A new orientation or title is a new document: back to its first page, fitted to the width.
  useEffect(() => {
    setPage(0);
    setMode('width');
  }, [orientation, doc.titre]);
  useEffect(() => {
    if (page > pages - 1) setPage(pages - 1);
  }, [page, pages]);

  const ajuster = useCallback(() => {
    const s = scene.current;
    if (!s) return;
    const hauteurContenu = feuilleRef.current?.offsetHeight ?? feuille.hauteur;
    setZoom((z) => zoomAjuste(mode, z, { largeur: s.clientWidth, hauteur: s.clientHeight }, feuille, hauteurContenu));
  }, [mode, feuille.largeur, feuille.hauteur]);

  useLayoutEffect(ajuster, [ajuster, page, pleinEcran]);
  useEffect(() => {
    const s = scene.current;
    window.addEventListener('resize', ajuster);
    const observateur = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(() => ajuster());
    if (s) observateur?.observe(s);
    return () => {
      window.removeEventListener('resize', ajuster);
      observateur?.disconnect();
    };
  }, [ajuster]);

  const hauteurNaturelle = Math.max(feuilleRef.current?.offsetHeight ?? 0, feuille.hauteur);
  const nom = nomOrientation(orientation);

  const agir = async (annonce: string, action: () => void | Promise<void>) => {
    setOccupe(true);
    setStatutLocal(annonce);
    try {
      await action();
    } finally {
      setOccupe(false);
      setStatutLocal('');
    }
  };

  const partager = async () => {
    if (genre === 'fiche' && onPartager) {
      await onPartager();
      return;
    }
    setOccupe(true);
    setStatutLocal('Préparation du partage PDF…');
    try {
      const r = await enregistrerFichier(nomFichier, TYPE_PDF, await produirePdf(doc), false);
      setStatutLocal(r.ok ? `Fichier prêt à partager : ${r.chemin || nomFichier}` : r.message);
    } catch {
      setStatutLocal('Partage PDF impossible.');
    } finally {
      setOccupe(false);
    }
  };

  const changerOrientation = (o: Orientation) => {
    enregistrerOrientation(genre, o);
    onOrientation(o);
  };

  return (
    <Dialogue
      nomAccessible={`Aperçu A4\u00a0: ${doc.titre}`}
      onFermer={onFermer}
      className={pleinEcran ? 'apercu-a4 apercu-plein-ecran' : 'apercu-a4'}
    >
      <div className="apercu-barre-haut">
        <button type="button" className="bouton bouton-discret" aria-label="Retour à l'écran précédent" onClick={onFermer}>
          <Icone nom="chevron-gauche" /> Retour
        </button>
        <h2 className="apercu-titre" title={doc.titre}>{doc.titre}</h2>
        <button type="button" className="bouton bouton-discret" aria-label="Fermer le visualiseur documentaire" onClick={onFermer}>
          <Icone nom="fermer" /> Fermer
        </button>
      </div>

      <div className="apercu-outils" role="toolbar" aria-label="Outils de l’aperçu A4">
        <SelecteurOrientation
          valeur={orientation}
          type={genre}
          compact
          prefixe="apercu-orientation"
          nomAccessible="Orientation A4"
          onChange={changerOrientation}
        />
        <div className="apercu-groupe" role="group" aria-label="Zoom">
          <button type="button" className="bouton" aria-label="Zoom arrière" disabled={zoom <= 0.2} onClick={() => { setMode('manual'); setZoom((z) => zoomPas(z, -1)); }}>−</button>
          <span className="apercu-zoom" aria-live="polite">{pourcentageZoom(zoom)}</span>
          <button type="button" className="bouton" aria-label="Zoom avant" disabled={zoom >= 2} onClick={() => { setMode('manual'); setZoom((z) => zoomPas(z, 1)); }}>+</button>
          <button type="button" className="bouton" title="Ajuster à la largeur" aria-pressed={mode === 'width'} onClick={() => setMode('width')}>Largeur</button>
          <button type="button" className="bouton" title="Ajuster à la page entière" aria-pressed={mode === 'page'} onClick={() => setMode('page')}>Page</button>
          <button type="button" className="bouton" aria-pressed={pleinEcran} onClick={() => setPleinEcran((p) => !p)}>
            {pleinEcran ? 'Réduire' : 'Plein écran'}
          </button>
        </div>
        <div className="apercu-groupe" role="group" aria-label="Pages">
          <button type="button" className="bouton" disabled={page === 0} onClick={() => setPage((p) => Math.max(0, p - 1))}>Préc.</button>
          <span className="apercu-page" aria-live="polite">Page {page + 1} / {pages}</span>
          <button type="button" className="bouton" disabled={page >= pages - 1} onClick={() => setPage((p) => Math.min(pages - 1, p + 1))}>Suiv.</button>
        </div>
      </div>

      <div className="apercu-scene" ref={scene} tabIndex={0} aria-label={`Feuille A4, page ${page + 1} sur ${pages}`}>
        <div
          className="apercu-cadre"
          style={{ width: Math.ceil(feuille.largeur * zoom), height: Math.ceil(hauteurNaturelle * zoom) }}
        >
          <div ref={feuilleRef} className="apercu-echelle" style={{ transform: `scale(${zoom})` }}>
            <FeuilleA4 document={doc} genre={genre} page={Math.min(page, pages - 1)} />
          </div>
        </div>
      </div>

      <div className="apercu-barre-bas">
        <p className="apercu-statut" role="status">{statutLocal || statut}</p>
        <div className="apercu-actions">
          <button type="button" className="bouton" disabled={occupe} onClick={() => void agir(`Ouverture de la boîte d'impression A4 ${nom}…`, onImprimer)}>
            <Icone nom="imprimer" /> Imprimer
          </button>
          <button type="button" className="bouton bouton-principal" disabled={occupe} onClick={() => void agir(`Enregistrement du PDF A4 ${nom}…`, onEnregistrerPdf)}>
            <Icone nom="exporter" /> Enregistrer PDF
          </button>
          <button type="button" className="bouton" disabled={occupe} onClick={() => void partager()}>
            <Icone nom="partage" /> Partager
          </button>
          <button type="button" className="bouton" disabled={occupe} title="Ouvrir dans une application PDF externe (facultatif)" onClick={() => void agir(`Enregistrement du PDF A4 ${nom}…`, onExterne)}>
            Externe
          </button>
        </div>
      </div>
    </Dialogue>
  );
}
