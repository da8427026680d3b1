// The two backup buttons of the settings screen. "Restaurer sauvegarde" opens a
// file chooser limited to JSON files and hands the file's text on.
import { useRef } from 'react';
import { Icone } from '../../ui/icone';
import { lireOctetsFichier } from '../lire-fichier';
import '../echanges.css';

export interface ProprietesBoutonsSauvegarde {
  /** Opens the backup dialog in export mode. */
  onExporter: () => void;
  /** Opens the backup dialog in restore mode with the chosen file's bytes. */
  onRestaurer: (fichier: Uint8Array) => void;
  /** The chosen file could not be read. */
  onErreur: (message: string) => void;
  desactive?: boolean;
}

export const MESSAGE_FICHIER_ILLISIBLE = 'Impossible de lire ce fichier de sauvegarde.';

export function BoutonsSauvegarde({ onExporter, onRestaurer, onErreur, desactive = false }: ProprietesBoutonsSauvegarde) {
  const choix = useRef<HTMLInputElement>(null);

  const fichierChoisi = async (champ: HTMLInputElement) => {
    const fichier = champ.files?.[0];
    // Reset: picking the same file again later must trigger the chooser again.
    champ.value = '';
    if (!fichier) return;
    try {
      onRestaurer(await lireOctetsFichier(fichier));
    } catch {
      onErreur(MESSAGE_FICHIER_ILLISIBLE);
    }
  };

  return (
    <div className="boutons-echange">
      <button type="button" className="bouton bouton-principal" disabled={desactive} onClick={onExporter}>
        <Icone nom="cadenas" taille={18} />
        Exporter sauvegarde AES-256-GCM
      </button>
      <button type="button" className="bouton" disabled={desactive} onClick={() => choix.current?.click()}>
        <Icone nom="importer" taille={18} />
        Restaurer sauvegarde
      </button>
      <input
        ref={choix}
        className="fichier-cache"
        type="file"
        accept=".json,application/json"
        tabIndex={-1}
        aria-hidden="true"
        onChange={(e) => void fichierChoisi(e.currentTarget)}
      />
    </div>
  );
}
