// The module screen's CSV buttons: "Importer CSV" (a hidden file input it
// clicks; the file is checked and shown before anything is written), "CSV",
// the export of the displayed list, and "Annuler cet import" after an import.
import { useRef, useState, type RefObject } from 'react';
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import {
  MESSAGE_IMPORT_REFUSE,
  exporterCsv,
  importerLignes,
  preparerImportCsv,
  type ApercuImport,
  type EcritureCsv,
} from './actions-csv';
import { DialogueAnnulerImport, DialogueApercuCsv } from './apercu-csv';

export interface EntreeCsvModule {
  module: DefinitionModule;
  /** The displayed list, after search, filter and sort: what "CSV" exports. */
  affichees: readonly Valeurs[];
  peutEcrire: boolean;
  informer: (texte: string, erreur?: boolean) => void;
  /** The screen's write path for one new record; not ok is a refusal, a throw stops the import. */
  ecrire: EcritureCsv;
  /** Deletes records (journalled); without it an import cannot be undone here. */
  supprimer?: (ids: string[]) => Promise<{ ok: boolean; message?: string }>;
  /** Reloads the list and tells the controller that data changed. */
  apresImport: () => Promise<void> | void;
  maintenant?: () => Date;
}

export interface CsvModule {
  entree: EntreeCsvModule;
  /** An import or an export is running. */
  occupe: boolean;
  fichier: RefObject<HTMLInputElement | null>;
  ouvrirImport: () => void;
  /** Reads and checks the chosen file, then shows what it would import. */
  importer: (fichier: File | undefined) => Promise<void>;
  exporter: () => Promise<void>;
  /** The checked file waiting for "Importer" or "Annuler". */
  apercu: ApercuImport | null;
  confirmerImport: () => Promise<void>;
  abandonnerImport: () => void;
  /** Ids the last import created, while it can be undone. */
  dernierImport: string[] | null;
  confirmationAnnulation: boolean;
  demanderAnnulation: (ouvert: boolean) => void;
  annulerImport: () => Promise<void>;
}

export function useCsvModule(e: EntreeCsvModule): CsvModule {
  const [occupe, setOccupe] = useState(false);
  const fichier = useRef<HTMLInputElement>(null);
  const rappels = useRef(e);
  rappels.current = e;
  const maintenant = () => rappels.current.maintenant?.() ?? new Date();

  const exporter = async () => {
    setOccupe(true);
    try {
      const r = await exporterCsv(rappels.current.module, rappels.current.affichees, maintenant());
      if (r) rappels.current.informer(r.message, !r.ok);
    } finally {
      setOccupe(false);
    }
  };

  const [apercu, setApercu] = useState<ApercuImport | null>(null);
  const [dernierImport, setDernierImport] = useState<string[] | null>(null);
  const [confirmationAnnulation, demanderAnnulation] = useState(false);

  const importer = async (choisi: File | undefined) => {
    // Reset at once so that the same file can be chosen again.
    if (fichier.current) fichier.current.value = '';
    if (!choisi) return;
    setOccupe(true);
    try {
      const { module, peutEcrire } = rappels.current;
      const r = await preparerImportCsv(choisi, { module, peutEcrire, maintenant });
      if (r.ok) setApercu(r.apercu);
      else rappels.current.informer(r.message, true);
    } finally {
      setOccupe(false);
    }
  };

  const confirmerImport = async () => {
    if (!apercu) return;
    setOccupe(true);
    try {
      const r = await importerLignes(apercu, rappels.current.ecrire);
      setApercu(null);
      setDernierImport(r.ids.length > 0 ? r.ids : null);
      if (r.importees > 0 || r.ok) await rappels.current.apresImport();
      rappels.current.informer(r.message, !r.ok);
    } finally {
      setOccupe(false);
    }
  };

  const annulerImport = async () => {
    const ids = dernierImport;
    const supprimer = rappels.current.supprimer;
    if (!ids || !supprimer) return;
    setOccupe(true);
    try {
      const r = await supprimer(ids);
      demanderAnnulation(false);
      if (!r.ok) return rappels.current.informer(r.message || 'Annulation de l’import impossible.', true);
      setDernierImport(null);
      await rappels.current.apresImport();
      rappels.current.informer(
        ids.length === 1
          ? 'Import annulé\u00a0: la fiche importée a été supprimée.'
          : `Import annulé\u00a0: les ${ids.length} fiches importées ont été supprimées.`,
      );
    } finally {
      setOccupe(false);
    }
  };

  const ouvrirImport = () => {
    if (!rappels.current.peutEcrire) return rappels.current.informer(MESSAGE_IMPORT_REFUSE, true);
    fichier.current?.click();
  };

  return {
    entree: e,
    occupe,
    fichier,
    ouvrirImport,
    importer,
    exporter,
    apercu,
    confirmerImport,
    abandonnerImport: () => setApercu(null),
    dernierImport,
    confirmationAnnulation,
    demanderAnnulation,
    annulerImport,
  };
}

/** The two CSV buttons; `occupe` also holds them while another file is being written. */
export function BoutonsCsv({ csv, occupe }: { csv: CsvModule; occupe: boolean }) {
  return (
    <>
      {csv.entree.peutEcrire && (
        <>
          <button type="button" className="bouton" disabled={occupe} onClick={csv.ouvrirImport}>
            Importer CSV
          </button>
          <input
            ref={csv.fichier}
            type="file"
            accept=".csv,text/csv"
            hidden
            tabIndex={-1}
            aria-label="Importer CSV"
            onChange={(ev) => void csv.importer(ev.target.files?.[0])}
          />
        </>
      )}
      <button
        type="button"
        className="bouton"
        disabled={csv.entree.affichees.length === 0 || occupe}
        onClick={() => void csv.exporter()}
      >
        CSV
      </button>
      {csv.dernierImport && csv.entree.supprimer && (
        <button type="button" className="bouton" disabled={occupe} onClick={() => csv.demanderAnnulation(true)}>
          Annuler cet import
        </button>
      )}
      {csv.apercu && (
        <DialogueApercuCsv
          apercu={csv.apercu}
          occupe={csv.occupe}
          onImporter={() => void csv.confirmerImport()}
          onAnnuler={csv.abandonnerImport}
        />
      )}
      {csv.confirmationAnnulation && csv.dernierImport && (
        <DialogueAnnulerImport
          nombre={csv.dernierImport.length}
          occupe={csv.occupe}
          onConfirmer={() => void csv.annulerImport()}
          onFermer={() => csv.demanderAnnulation(false)}
        />
      )}
    </>
  );
}
