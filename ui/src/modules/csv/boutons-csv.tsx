// The module screen's CSV buttons: "Importer CSV" (a hidden file input it
// clicks) and "CSV", the export of the displayed list, with their messages.
import { useRef, useState, type RefObject } from 'react';
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import { MESSAGE_IMPORT_REFUSE, exporterCsv, importerCsv } from './actions-csv';

export interface EntreeCsvModule {
  module: DefinitionModule;
  /** The displayed list, after search, filter and sort: what "CSV" exports. */
  affichees: readonly Valeurs[];
  peutEcrire: boolean;
  informer: (texte: string, erreur?: boolean) => void;
  /** The screen's write path for one new record; not ok is a refusal, a throw stops the import. */
  ecrire: (fiche: Valeurs) => Promise<{ ok: boolean }>;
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
  importer: (fichier: File | undefined) => Promise<void>;
  exporter: () => Promise<void>;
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

  const importer = async (choisi: File | undefined) => {
    // Reset at once so that the same file can be chosen again.
    if (fichier.current) fichier.current.value = '';
    if (!choisi) return;
    setOccupe(true);
    try {
      const { module, peutEcrire, ecrire } = rappels.current;
      const r = await importerCsv(choisi, { module, peutEcrire, ecrire, maintenant });
      if (r.importees > 0 || r.ok) await rappels.current.apresImport();
      rappels.current.informer(r.message, !r.ok);
    } finally {
      setOccupe(false);
    }
  };

  const ouvrirImport = () => {
    if (!rappels.current.peutEcrire) return rappels.current.informer(MESSAGE_IMPORT_REFUSE, true);
    fichier.current?.click();
  };

  return { entree: e, occupe, fichier, ouvrirImport, importer, exporter };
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
    </>
  );
}
