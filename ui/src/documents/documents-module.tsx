// Documents of a module screen: the list orientation, preview and blank form,
// the PDF of a selection, the record sheet's document buttons and the A4
// preview, with the screen's messages. The hook keeps the state and the
// actions; the components below draw them where the screen places them.
import { useMemo, useRef, useState } from 'react';
import type { Structure } from '../core/structure';
import type { DefinitionModule, Valeurs } from '../core/modules/types';
import { ApercuA4 } from './apercu/apercu-a4';
import type { DocumentAssemble, GenreDocument } from './document';
import { imprimerDocument } from './impression';
import { modeleDocument } from './modele-document';
import { documentVierge, exporterPdf } from './pdf/export-pdf';
import {
  enregistrerOrientation,
  libelleOrientation,
  nomOrientation,
  orientationDe,
  type Orientation,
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
  formation: boolean;
  telephone: boolean;
  /** Another piece of the screen is writing a file: the buttons wait for it. */
  occupeAilleurs?: boolean;
  /** The screen's current message, shown in the preview when it has none of its own. */
  message?: string;
  informer: (texte: string, erreur?: boolean) => void;
  /** WhatsApp summary of one record (the preview's "Partager" for a sheet). */
  partager: (fiche: Valeurs) => void | Promise<void>;
  maintenant?: () => Date;
}

type Apercu = { genre: GenreDocument; fiche?: Valeurs } | null;

/** What `useDocumentsModule` hands to the components of this file. */
export interface DocumentsModule {
  entree: EntreeDocumentsModule;
  /** A PDF or a blank form is being written, here or elsewhere on the screen. */
  occupe: boolean;
  /** This hook's own file writing, for the screen's other file buttons. */
  occupeIci: boolean;
  orientationListe: Orientation;
  orientationFiche: Orientation;
  changerOrientation: (genre: GenreDocument, o: Orientation) => void;
  apercu: Apercu;
  documentApercu: DocumentAssemble | null;
  apercuOuvert: boolean;
  ouvrirApercu: (a: NonNullable<Apercu>) => void;
  fermerApercu: () => void;
  documentFiche: (fiche: Valeurs) => DocumentAssemble;
  exporterSelection: () => void;
  /** Displayed records that are selected. */
  selectionAffichee: readonly Valeurs[];
  exporter: (doc: DocumentAssemble, ouvrirApres?: boolean) => Promise<void>;
  imprimer: (doc: DocumentAssemble) => void;
  vierge: () => Promise<void>;
}

const texteErreur = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function useDocumentsModule(e: EntreeDocumentsModule): DocumentsModule {
  const { module, structure, affichees, selection, preferences, formation } = e;
  const [orientationListe, setOrientationListe] = useState<Orientation>(() => orientationDe('liste'));
  const [orientationFiche, setOrientationFiche] = useState<Orientation>(() => orientationDe('fiche'));
  const [listeChangee, setListeChangee] = useState(false);
  const [apercu, setApercu] = useState<Apercu>(null);
  const [occupe, setOccupe] = useState(false);
  const [ouvertPour, setOuvertPour] = useState({ module, formation });
  const rappels = useRef(e);
  rappels.current = e;

  // A module opened, or training mode switched: orientations are read again,
  // before this render shows the old ones.
  if (ouvertPour.module !== module || ouvertPour.formation !== formation) {
    setOuvertPour({ module, formation });
    setOrientationListe(orientationDe('liste'));
    setOrientationFiche(orientationDe('fiche'));
    setListeChangee(false);
    setApercu(null);
  }

  const maintenant = () => rappels.current.maintenant?.() ?? new Date();
  const documentDe = (
    genre: GenreDocument,
    fiches: readonly Valeurs[],
    titre: string,
    orientation: Orientation,
  ): DocumentAssemble =>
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

  // Built once per change of what it shows: a list preview lays out every displayed record.
  const documentApercu = useMemo(() => {
    if (!apercu) return null;
    const fiche = apercu.genre === 'fiche' && apercu.fiche;
    return modeleDocument({
      module,
      fiches: fiche ? [fiche] : affichees,
      titre: fiche ? module.objetCentral : `État — ${module.nom}`,
      orientation: fiche ? orientationFiche : orientationListe,
      genre: fiche ? 'fiche' : 'liste',
      structure,
      preferences,
      maintenant: rappels.current.maintenant?.() ?? new Date(),
    });
  }, [apercu, affichees, orientationFiche, orientationListe, preferences, structure, module]);

  // Walking 20 000 displayed records on every render costs a visible pause;
  // with nothing selected there is nothing to find.
  const selectionAffichee = useMemo(
    () => (selection.size === 0 ? [] : affichees.filter((f) => selection.has(String(f.id)))),
    [affichees, selection],
  );

  return {
    entree: e,
    occupe: occupe || e.occupeAilleurs === true,
    occupeIci: occupe,
    orientationListe,
    orientationFiche,
    changerOrientation,
    apercu,
    documentApercu,
    apercuOuvert: apercu !== null,
    ouvrirApercu: setApercu,
    fermerApercu: () => setApercu(null),
    documentFiche: (fiche) => documentDe('fiche', [fiche], module.objetCentral, orientationFiche),
    exporterSelection: () => void exporter(documentDe('liste', selectionAffichee, `${module.nom} — Sélection`, orientationListe)),
    selectionAffichee,
    exporter,
    imprimer,
    vierge,
  };
}

interface AvecDocuments {
  documents: DocumentsModule;
}

/** The list's orientation switch, among the list tools. */
export function OrientationListe({ documents: d }: AvecDocuments) {
  return (
    <SelecteurOrientation
      valeur={d.orientationListe}
      type="liste"
      compact
      prefixe="orientation-liste"
      onChange={(o) => d.changerOrientation('liste', o)}
    />
  );
}

/** The list's preview and the module's blank form. */
export function OutilsDocumentsListe({ documents: d }: AvecDocuments) {
  return (
    <>
      <button
        type="button"
        className="bouton"
        disabled={d.entree.affichees.length === 0}
        onClick={() => d.ouvrirApercu({ genre: 'liste' })}
      >
        Aperçu
      </button>
      <button type="button" className="bouton" disabled={d.occupe} aria-busy={d.occupe} onClick={() => void d.vierge()}>
        Fiche vierge
      </button>
    </>
  );
}

/** The selection bar's PDF of the selected records. */
export function BoutonPdfSelection({ documents: d }: AvecDocuments) {
  if (d.entree.selection.size === 0) return null;
  return (
    <button
      type="button"
      className="bouton"
      disabled={d.occupe || d.selectionAffichee.length === 0}
      onClick={d.exporterSelection}
    >
      Exporter PDF sélection
    </button>
  );
}

/** The record sheet's orientation, preview, print and PDF buttons. */
export function ActionsDocumentsFiche({ documents: d, fiche }: AvecDocuments & { fiche: Valeurs }) {
  return (
    <>
      <SelecteurOrientation
        valeur={d.orientationFiche}
        type="fiche"
        compact
        prefixe="orientation-fiche"
        onChange={(o) => d.changerOrientation('fiche', o)}
      />
      <button type="button" className="bouton" onClick={() => d.ouvrirApercu({ genre: 'fiche', fiche })}>
        Aperçu
      </button>
      <button type="button" className="bouton" onClick={() => d.imprimer(d.documentFiche(fiche))}>
        Imprimer
      </button>
      {d.entree.telephone ? (
        <button type="button" className="bouton" onClick={() => d.ouvrirApercu({ genre: 'fiche', fiche })}>
          PDF interne
        </button>
      ) : (
        <button type="button" className="bouton" disabled={d.occupe} onClick={() => void d.exporter(d.documentFiche(fiche))}>
          Exporter PDF
        </button>
      )}
    </>
  );
}

/** The phone action sheet's document entries for one record; `fermer` closes the sheet first. */
export function ActionsDocumentsLigne({ documents: d, fiche, fermer }: AvecDocuments & { fiche: Valeurs; fermer: () => void }) {
  return (
    <>
      <button
        type="button"
        className="bouton"
        onClick={() => {
          fermer();
          d.ouvrirApercu({ genre: 'fiche', fiche });
        }}
      >
        Consulter / PDF A4 interne
      </button>
      <button
        type="button"
        className="bouton"
        onClick={() => {
          fermer();
          d.imprimer(d.documentFiche(fiche));
        }}
      >
        Imprimer A4
      </button>
    </>
  );
}

/** The A4 preview window, when one is open. */
export function ApercuDocuments({ documents: d }: AvecDocuments) {
  const { apercu, documentApercu: doc } = d;
  if (!apercu || !doc) return null;
  return (
    <ApercuA4
      document={doc}
      genre={apercu.genre}
      statut={d.entree.message}
      nomFichier={`${d.entree.module.id}-${doc.orientation}.pdf`}
      onOrientation={(o) => d.changerOrientation(apercu.genre, o)}
      onImprimer={() => d.imprimer(doc)}
      onEnregistrerPdf={() => d.exporter(doc)}
      onExterne={() => d.exporter(doc, true)}
      onPartager={apercu.fiche ? () => d.entree.partager(apercu.fiche!) : undefined}
      onFermer={d.fermerApercu}
    />
  );
}
