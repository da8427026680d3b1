// Settings block: the orientation remembered for each kind of document.
import { useEffect, useId, useState } from 'react';
import {
  enregistrerOrientation, lireOrientations, nomOrientation, retablirOrientations,
  type Orientation, type Orientations,
} from './preferences-documents';
import { SelecteurOrientation } from './selecteur-orientation';

const LIGNES = [
  { type: 'fiche', libelle: 'Fiches individuelles', confirmation: 'Orientation des fiches individuelles enregistrée : ' },
  { type: 'liste', libelle: 'États récapitulatifs & tableaux', confirmation: 'Orientation des états récapitulatifs enregistrée : ' },
  { type: 'vierge', libelle: 'Fiches vierges terrain (PDF)', confirmation: 'Orientation des fiches vierges enregistrée : ' },
] as const;

export const MESSAGE_RECOMMANDATIONS =
  'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).';

export function BlocOrientation({ onMessage }: { onMessage: (texte: string) => void }) {
  const id = useId();
  const [valeurs, setValeurs] = useState<Orientations>(lireOrientations);
  // Another screen may have changed them since: reread when the block shows.
  useEffect(() => setValeurs(lireOrientations()), []);

  const changer = (ligne: (typeof LIGNES)[number], o: Orientation) => {
    setValeurs(enregistrerOrientation(ligne.type, o));
    onMessage(`${ligne.confirmation}${nomOrientation(o)}.`);
  };

  return (
    <section className="bloc-parametres bloc-orientation" id="parametres-orientation" aria-labelledby={`${id}-titre`}>
      <h2 id={`${id}-titre`}>Orientation par défaut des impressions et exports PDF</h2>
      <p>
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous
        pouvez aussi la modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      {LIGNES.map((ligne) => (
        <div className="ligne-orientation" key={ligne.type}>
          <span className="ligne-orientation-libelle" id={`${id}-${ligne.type}`}>{ligne.libelle}</span>
          <SelecteurOrientation
            valeur={valeurs[ligne.type]}
            type={ligne.type}
            prefixe={`orientation-${ligne.type}`}
            decritPar={`${id}-${ligne.type}`}
            onChange={(o) => changer(ligne, o)}
          />
        </div>
      ))}
      <button
        type="button"
        className="bouton"
        onClick={() => {
          setValeurs(retablirOrientations());
          onMessage(MESSAGE_RECOMMANDATIONS);
        }}
      >
        Rétablir les recommandations (Portrait / Paysage)
      </button>
    </section>
  );
}
