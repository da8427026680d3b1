// The two sync package buttons at the bottom of the team screen. Both are
// disabled while one operation runs, with its progress shown under them.
import { useRef, useState } from 'react';
import { Icone } from '../../ui/icone';
import { Avancement } from '../avancement';
import type { Progression, SignalProgression } from '../cadence';
import type { Conflit } from '../conflits/conflit';
import { MESSAGE_PAQUET_INVALIDE } from './operations-sync';
import { lireOctetsFichier } from '../lire-fichier';
import '../echanges.css';

export interface ResultatBoutonPaquet {
  ok: boolean;
  message: string;
  /** Import only: conflicts to append to the pending list. */
  conflits?: Conflit[];
}

export interface ProprietesBoutonsPaquet {
  exporter: (progression: SignalProgression) => Promise<ResultatBoutonPaquet>;
  /** Imports the chosen file's bytes. */
  importer: (fichier: Uint8Array, progression: SignalProgression) => Promise<ResultatBoutonPaquet>;
  /** Message for the team screen's message line; after an import, recount and append the conflicts. */
  onResultat: (resultat: ResultatBoutonPaquet) => void;
}

export function BoutonsPaquetSync({ exporter, importer, onResultat }: ProprietesBoutonsPaquet) {
  const choix = useRef<HTMLInputElement>(null);
  const enCours = useRef(false);
  const [progression, setProgression] = useState<Progression | null>(null);

  const lancer = async (travail: (p: SignalProgression) => Promise<ResultatBoutonPaquet>) => {
    if (enCours.current) return;
    enCours.current = true;
    setProgression({ etape: 'Préparation…' });
    let resultat: ResultatBoutonPaquet;
    try {
      resultat = await travail(setProgression);
    } catch {
      resultat = { ok: false, message: MESSAGE_PAQUET_INVALIDE };
    }
    enCours.current = false;
    setProgression(null);
    onResultat(resultat);
  };

  const fichierChoisi = (champ: HTMLInputElement) => {
    const fichier = champ.files?.[0];
    champ.value = '';
    if (!fichier) return;
    void lancer(async (p) => importer(await lireOctetsFichier(fichier), p));
  };

  const occupe = progression !== null;
  return (
    <div>
      <div className="boutons-echange">
        <button type="button" className="bouton" disabled={occupe} aria-busy={occupe || undefined} onClick={() => void lancer(exporter)}>
          <Icone nom="exporter" taille={18} />
          Exporter paquet sync (.json)
        </button>
        <button type="button" className="bouton" disabled={occupe} onClick={() => choix.current?.click()}>
          <Icone nom="importer" taille={18} />
          Importer paquet sync (.json)
        </button>
        <input
          ref={choix}
          className="fichier-cache"
          type="file"
          accept=".json,application/json"
          aria-label="Importer paquet sync (.json)"
          tabIndex={-1}
          aria-hidden="true"
          onChange={(e) => fichierChoisi(e.currentTarget)}
        />
      </div>
      <Avancement progression={progression} />
    </div>
  );
}
