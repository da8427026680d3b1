// Header of the form and of the record sheet: a back bar on a phone, the
// module's name and "Retour à la liste" on a wider screen.
import type { DefinitionModule } from '../../core/modules/types';
import { Icone } from '../../ui/icone';

export interface ProprietesEnteteSousVue {
  module: DefinitionModule;
  telephone: boolean;
  /** The phone bar's title ("Nouveau · Commande couture"). */
  titre: string;
  formulaire: boolean;
  onRetour: () => void;
}

export function EnteteSousVue({ module, telephone, titre, formulaire, onRetour }: ProprietesEnteteSousVue) {
  if (telephone) {
    return (
      <div className="barre-sous-vue">
        <button type="button" className="bouton bouton-discret" onClick={onRetour}>
          <Icone nom="chevron-gauche" taille={18} /> Retour
        </button>
        <h1 className="barre-sous-vue-titre">{titre}</h1>
        <button type="button" className="bouton bouton-discret" onClick={onRetour}>
          {formulaire ? 'Annuler' : 'Fermer'}
        </button>
      </div>
    );
  }
  return (
    <div className="entete-module">
      <div>
        <p className="entete-module-nom">{module.nom}</p>
      </div>
      <button type="button" className="bouton" onClick={onRetour}>
        <Icone nom="chevron-gauche" taille={18} /> Retour à la liste
      </button>
    </div>
  );
}
