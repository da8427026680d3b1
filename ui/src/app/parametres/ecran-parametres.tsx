// Settings screen (owner, principal device): identity, document visuals, form
// display and sample records.
import { useId, useState } from 'react';
import { LigneMessage } from '../../ui/ligne-message';
import { useControleur, useEtat } from '../controleur/contexte';
import { definirMessageParametres, operationExemples } from './operations-parametres';
import { BlocIdentite } from './bloc-identite';
import { BlocVisuels } from './bloc-visuels';
import { ReglagesAffichage } from './reglages-affichage';
import { BlocOrientation } from '../../documents/bloc-orientation';
import { BoutonsSauvegarde } from '../../exchange/sauvegarde/boutons-sauvegarde';
import { ouvrirSauvegarde } from '../controleur/etat-echanges';
import './parametres.css';

function BlocAffichage({ telephone }: { telephone: boolean }) {
  const c = useControleur();
  const id = useId();
  const [enCours, setEnCours] = useState(false);
  // The result shows beside the buttons that produced it, not at the top of the screen.
  const [message, setMessage] = useState<{ texte: string; erreur: boolean } | null>(null);
  const exemples = async (action: () => Promise<{ ok: boolean; message: string }>) => {
    setEnCours(true);
    setMessage(null);
    const r = await action();
    setEnCours(false);
    setMessage({ texte: r.message, erreur: !r.ok });
  };
  return (
    <section className="bloc-parametres" id="parametres-affichage" aria-labelledby={`${id}-titre`}>
      <h2 id={`${id}-titre`}>Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
      <ReglagesAffichage telephone={telephone} />
      <BoutonsSauvegarde
        onExporter={() => ouvrirSauvegarde(c, { mode: 'export' })}
        onRestaurer={(fichier) => ouvrirSauvegarde(c, { mode: 'restauration', fichier })}
        onErreur={(texte) => definirMessageParametres(c, { texte, erreur: true })}
        desactive={enCours}
      />
      <div className="actions-parametres">
        <button type="button" className="bouton" disabled={enCours} onClick={() => void exemples(() => operationExemples(c, 'creer'))}>
          Générer des exemples
        </button>
        <button type="button" className="bouton" disabled={enCours} onClick={() => void exemples(() => operationExemples(c, 'effacer'))}>
          Effacer les exemples
        </button>
      </div>
      <LigneMessage message={message?.texte ?? ''} erreur={message?.erreur} onFermer={() => setMessage(null)} />
    </section>
  );
}

export function EcranParametres({ telephone }: { telephone: boolean }) {
  const c = useControleur();
  const { messageParametres } = useEtat();
  return (
    <div className="ecran-parametres">
      <h1 className="titre-ecran">Paramètres</h1>
      {telephone && (
        <nav className="rubriques-parametres" aria-label="Rubriques des paramètres">
          <a href="#parametres-identite">Identité</a>
          <a href="#parametres-visuels">Visuels A4</a>
          <a href="#parametres-orientation">Orientation</a>
          <a href="#parametres-affichage">Affichage</a>
        </nav>
      )}
      <LigneMessage
        message={messageParametres.texte}
        erreur={messageParametres.erreur}
        onFermer={() => definirMessageParametres(c)}
      />
      <BlocIdentite />
      <BlocVisuels />
      <BlocOrientation onMessage={(texte) => definirMessageParametres(c, { texte, erreur: false })} />
      <BlocAffichage telephone={telephone} />
    </div>
  );
}
