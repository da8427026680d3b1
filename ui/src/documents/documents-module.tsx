// Documents and CSV of a module screen: the list tools (CSV import and export,
// list orientation, preview, blank form), the PDF of a selection, the record
// sheet's document buttons and the A4 preview, with the screen's messages.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { Structure } from '../core/structure';
import { exporterCsv, importerCsv } from '../modules/csv/actions-csv';
import type { DefinitionModule, Valeurs } from '../core/modules/types';
import { ApercuA4 } from './apercu/apercu-a4';
import type { DocumentAssemble, GenreDocument } from './document';
import { imprimerDocument } from './impression';
import { modeleDocument } from './modele-document';
import { documentVierge, exporterPdf } from './pdf/export-pdf';
import {
  enregistrerOrientation, libelleOrientation, nomOrientation, orientationDe, type Orientation,
} from './preferences-documents';
import type { PreferencesTableau } from './preferences-tableau';
import { SelecteurOrientation } from './selecteur-orientation';

export interface EntreeDocumentsModule {
  module: DefinitionModule;
  structure: Structure;
  /** The displayed list, after search, filter and sort. */
  affichees: readonly Valeurs[];
  selection: ReadonlySet<string>;
  preferences: PreferencesTableau;
  peutEcrire: boolean;
  formation: boolean;
  telephone: boolean;
  /** The screen's current message, shown in the preview when it has none of its own. */
  message?: string;
  informer: (texte: string, erreur?: boolean) => void;
  /** The screen's write path for one new record; a throw stops a CSV import. */
  ecrire: (fiche: Valeurs) => Promise<{ ok: boolean }>;
  /** Reloads the list and tells the controller that data changed. */
  apresImport: () => Promise<void> | void;
  /** WhatsApp summary of one record (the preview's "Partager" for a sheet). */
  partager: (fiche: Valeurs) => void | Promise<void>;
  maintenant?: () => Date;
}

type Apercu = { genre: GenreDocument; fiche?: Valeurs } | null;

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function useDocumentsModule(e: EntreeDocumentsModule) {
  const { module, structure, affichees, selection, preferences, formation, telephone } = e;
  const [orientationListe, setOrientationListe] = useState<Orientation>(() => orientationDe('liste'));
  const [orientationFiche, setOrientationFiche] = useState<Orientation>(() => orientationDe('fiche'));
  const [listeChangee, setListeChangee] = useState(false);
  const [apercu, setApercu] = useState<Apercu>(null);
  const [occupe, setOccupe] = useState(false);
  const fichierCsv = useRef<HTMLInputElement>(null);
  const rappels = useRef(e);
  rappels.current = e;

  // A module opened, or training mode switched: orientations are read again.
  useEffect(() => {
    setOrientationListe(orientationDe('liste'));
    setOrientationFiche(orientationDe('fiche'));
    setListeChangee(false);
    setApercu(null);
  }, [module, formation]);

  const maintenant = () => rappels.current.maintenant?.() ?? new Date();
  const documentDe = (genre: GenreDocument, fiches: readonly Valeurs[], titre: string, orientation: Orientation): DocumentAssemble =>
    modeleDocument({ module, fiches, titre, orientation, genre, structure, preferences, maintenant: maintenant() });

  const changerOrientation = (genre: GenreDocument, o: Orientation) => {
    enregistrerOrientation(genre, o);
    if (genre === 'liste') {
      setOrientationListe(o);
      setListeChangee(true);
    } else {
      setOrientationFiche(o);
    }
  };

  const exporter = async (doc: DocumentAssemble, ouvrirApres = false) => {
    const o = doc.orientation ?? 'portrait';
    const libelle = libelleOrientation(o);
    setOccupe(true);
    rappels.current.informer(`Enregistrement du PDF A4 ${nomOrientation(o)}…`);
    try {
      const r = await exporterPdf(doc, `${module.id}-${o}-${maintenant().getTime()}.pdf`, ouvrirApres);
      if (r.ok) rappels.current.informer(r.message ? `${r.message} (${libelle})` : `Export PDF terminé (${libelle}).`);
      else rappels.current.informer(r.message ? `${r.message} (${libelle})` : "Échec de l'export PDF.", true);
    } catch (err) {
      rappels.current.informer(`Erreur export PDF : ${texteErreur(err)}`, true);
    } finally {
      setOccupe(false);
    }
  };

  const imprimer = (doc: DocumentAssemble) => {
    const libelle = libelleOrientation(doc.orientation ?? 'portrait');
    try {
      const r = imprimerDocument(doc);
      if (r.ok) rappels.current.informer(r.message ? `${r.message} (${libelle})` : `Impression prête (${libelle}).`);
      else rappels.current.informer('Impression impossible.', true);
    } catch (err) {
      rappels.current.informer(`Erreur impression : ${texteErreur(err)}`, true);
    }
  };

  const vierge = async () => {
    const o = listeChangee ? orientationListe : orientationDe('vierge');
    const libelle = libelleOrientation(o);
    setOccupe(true);
    try {
      const r = await documentVierge(module, structure, o);
      if (r.ok) rappels.current.informer(r.message ? `${r.message} (${libelle})` : `Fiche vierge PDF générée (${libelle}).`);
      else rappels.current.informer(r.message ? `${r.message} (${libelle})` : 'Échec fiche vierge.', true);
    } catch (err) {
      rappels.current.informer(`Erreur export PDF : ${texteErreur(err)}`, true);
    } finally {
      setOccupe(false);
    }
  };

  const exporterListeCsv = async () => {
    setOccupe(true);
    try {
      const r = await exporterCsv(module, affichees, maintenant());
      if (r) rappels.current.informer(r.message, !r.ok);
    } finally {
      setOccupe(false);
    }
  };

  const importer = async (fichier: File | undefined) => {
    // Reset at once so that the same file can be chosen again.
    if (fichierCsv.current) fichierCsv.current.value = '';
    if (!fichier) return;
    setOccupe(true);
    try {
      const r = await importerCsv(fichier, {
        module, peutEcrire: rappels.current.peutEcrire, ecrire: rappels.current.ecrire, maintenant,
      });
      if (r.importees > 0 || r.ok) await rappels.current.apresImport();
      rappels.current.informer(r.message, !r.ok);
    } finally {
      setOccupe(false);
    }
  };

  const ouvrirImport = () => {
    if (!rappels.current.peutEcrire) return rappels.current.informer('Rôle Lecteur : import CSV refusé.', true);
    fichierCsv.current?.click();
  };

  const titreListe = `État — ${module.nom}`;
  const documentApercu = useMemo(() => {
    if (!apercu) return null;
    return apercu.genre === 'fiche' && apercu.fiche
      ? documentDe('fiche', [apercu.fiche], module.objetCentral, orientationFiche)
      : documentDe('liste', affichees, titreListe, orientationListe);
  }, [apercu, affichees, orientationFiche, orientationListe, preferences, structure, module]);

  const selectionAffichee = affichees.filter((f) => selection.has(String(f.id)));
  const vide = affichees.length === 0;

  const outilsAvant: ReactNode = (
    <>
      {e.peutEcrire && (
        <>
          <button type="button" className="bouton" disabled={occupe} onClick={ouvrirImport}>
            Importer CSV
          </button>
          <input
            ref={fichierCsv}
            type="file"
            accept=".csv,text/csv"
            hidden
            tabIndex={-1}
            aria-label="Importer CSV"
            onChange={(ev) => void importer(ev.target.files?.[0])}
          />
        </>
      )}
      <button type="button" className="bouton" disabled={vide || occupe} onClick={() => void exporterListeCsv()}>
        CSV
      </button>
      <SelecteurOrientation valeur={orientationListe} type="liste" compact prefixe="orientation-liste" onChange={(o) => changerOrientation('liste', o)} />
    </>
  );

  const outilsApres: ReactNode = (
    <>
      <button type="button" className="bouton" disabled={vide} onClick={() => setApercu({ genre: 'liste' })}>
        Aperçu
      </button>
      <button type="button" className="bouton" disabled={occupe} aria-busy={occupe} onClick={() => void vierge()}>
        Fiche vierge
      </button>
    </>
  );

  const boutonSelection: ReactNode =
    selection.size > 0 ? (
      <button
        type="button"
        className="bouton"
        disabled={occupe || selectionAffichee.length === 0}
        onClick={() => void exporter(documentDe('liste', selectionAffichee, `${module.nom} — Sélection`, orientationListe))}
      >
        Exporter PDF sélection
      </button>
    ) : null;

  const actionsFiche = (fiche: Valeurs): ReactNode => {
    const doc = () => documentDe('fiche', [fiche], module.objetCentral, orientationFiche);
    return (
      <>
        <SelecteurOrientation valeur={orientationFiche} type="fiche" compact prefixe="orientation-fiche" onChange={(o) => changerOrientation('fiche', o)} />
        <button type="button" className="bouton" onClick={() => setApercu({ genre: 'fiche', fiche })}>
          Aperçu
        </button>
        <button type="button" className="bouton" onClick={() => imprimer(doc())}>
          Imprimer
        </button>
        {telephone ? (
          <button type="button" className="bouton" onClick={() => setApercu({ genre: 'fiche', fiche })}>
            PDF interne
          </button>
        ) : (
          <button type="button" className="bouton" disabled={occupe} onClick={() => void exporter(doc())}>
            Exporter PDF
          </button>
        )}
      </>
    );
  };

  /** The phone action sheet's document entries for one record. */
  const actionsLigne = (fiche: Valeurs, fermer: () => void): ReactNode => (
    <>
      <button type="button" className="bouton" onClick={() => { fermer(); setApercu({ genre: 'fiche', fiche }); }}>
        Consulter / PDF A4 interne
      </button>
      <button type="button" className="bouton" onClick={() => { fermer(); imprimer(documentDe('fiche', [fiche], module.objetCentral, orientationFiche)); }}>
        Imprimer A4
      </button>
    </>
  );

  const fenetreApercu: ReactNode =
    apercu && documentApercu ? (
      <ApercuA4
        document={documentApercu}
        genre={apercu.genre}
        statut={e.message}
        nomFichier={`${module.id}-${documentApercu.orientation}.pdf`}
        onOrientation={(o) => changerOrientation(apercu.genre, o)}
        onImprimer={() => imprimer(documentApercu)}
        onEnregistrerPdf={() => exporter(documentApercu)}
        onExterne={() => exporter(documentApercu, true)}
        onPartager={apercu.fiche ? () => rappels.current.partager(apercu.fiche!) : undefined}
        onFermer={() => setApercu(null)}
      />
    ) : null;

  return {
    outilsAvant,
    outilsApres,
    boutonSelection,
    actionsFiche,
    actionsLigne,
    apercu: fenetreApercu,
    apercuOuvert: apercu !== null,
    fermerApercu: () => setApercu(null),
  };
}
