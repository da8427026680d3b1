// The module screen's list view, in two parts around the screen's message
// line (which stays one live region when the form gives way to the list):
// the heading with the tools, then the indicators, the search bar, the
// selection bar and the table.
import type { ReactNode } from 'react';
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { Icone } from '../../ui/icone';
import { BarreAlignement } from './barre-alignement';
import type { Alignement } from './etat-alignement';
import type { ListeModule } from './etat-liste';
import { texteCompte, texteNombre } from './liste';
import type { PremierEcran } from './premier-ecran';
import { TableLarge } from './table-large';
import { TableTelephone } from './table-telephone';
import { TexteMontant } from './texte-montant';

export interface ProprietesEnteteListe {
  module: DefinitionModule;
  affichees: readonly Fiche[];
  /** The kept first screen shown while the list is read: its count. */
  apercu?: PremierEcran | null;
  peutEcrire: boolean;
  telephone: boolean;
  /** The tools (CSV, orientation, alignment, preview, blank form). */
  outils: ReactNode;
  /** On a phone the tools fold into a drawer. */
  outilsOuverts: boolean;
  onOutils: () => void;
}

export function EnteteListe({
  module,
  affichees,
  apercu,
  peutEcrire,
  telephone,
  outils,
  outilsOuverts,
  onOutils,
}: ProprietesEnteteListe) {
  return (
    <>
      <div className="entete-module">
        <div>
          <h1 className="entete-module-titre">{module.nom}</h1>
          <p className="entete-module-compte" aria-live="polite">
            {apercu ? texteNombre(apercu.total, apercu.exemples, peutEcrire) : texteCompte(affichees, peutEcrire)}
          </p>
        </div>
      </div>
      {telephone ? (
        <div className="outils-module">
          <button type="button" className="bouton" aria-expanded={outilsOuverts} onClick={onOutils}>
            Outils {outilsOuverts ? '▴' : '▾'}
          </button>
          {outilsOuverts && <div className="tiroir-outils">{outils}</div>}
        </div>
      ) : (
        <div className="outils-module">{outils}</div>
      )}
    </>
  );
}

const AUCUNE: ReadonlySet<string> = new Set();
const RIEN = () => undefined;
/** The kept first screen answers nothing, even where `inert` is not known, and takes no alignment. */
const INERTE = {
  modeAlignement: false,
  cible: null,
  selection: AUCUNE,
  onSelection: RIEN,
  onToutSelectionner: RIEN,
  onTri: RIEN,
  onOuvrir: RIEN,
  onAnnulerTri: RIEN,
  onModifier: RIEN,
  onCibler: RIEN,
};

export interface ProprietesCorpsListe {
  module: DefinitionModule;
  devise: string;
  telephone: boolean;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  liste: ListeModule;
  alignement: Alignement;
  /** Shown above everything else (the offer to record a deposit's cash entry). */
  bandeau?: ReactNode;
  /** Further actions on the selection (its PDF). */
  actionsSelection?: ReactNode;
  onNouveau: () => void;
  onOuvrir: (f: Fiche) => void;
  onModifier: (f: Fiche) => void;
  onActions: (f: Fiche) => void;
  onDemanderSuppression: (ids: string[], libelle: string) => void;
}

export function CorpsListe(p: ProprietesCorpsListe) {
  const { module, liste, alignement: a, peutEcrire } = p;
  const { affichees, vue, selection } = liste;
  const champStatut = module.champs.find((c) => c.cle === 'statut' && c.type === 'statut');
  // The wide table only: the phone's measures its rows itself.
  const apercu = p.telephone && !a.actif ? null : liste.apercu;

  // What both tables take; each adds its own actions.
  const tableCommune = {
    module,
    fiches: affichees,
    devise: p.devise,
    selection,
    onSelection: liste.choisir,
    onToutSelectionner: liste.toutSelectionner,
    triColonne: vue.triColonne,
    triSens: vue.triSens,
    onTri: liste.trier,
    onOuvrir: p.onOuvrir,
  };

  return (
    <>
      {p.bandeau}

      {a.actif && (
        <BarreAlignement
          module={module}
          preferences={a.preferences}
          cible={a.cible}
          portee={a.portee}
          onPortee={a.setPortee}
          onHorizontal={(h) => a.appliquerStyle({ h })}
          onVertical={(v) => a.appliquerStyle({ v })}
          onMarges={a.changerMarges}
          onReinitialiser={a.effacerReglages}
        />
      )}

      <div className="indicateurs-module">
        {liste.indicateurs.map((ind) => (
          <div className="carte-indicateur" key={ind.libelle}>
            <span className="carte-indicateur-libelle">{ind.libelle}</span>
            <strong className="carte-indicateur-valeur">{ind.montant ? <TexteMontant texte={ind.texte} /> : ind.texte}</strong>
          </div>
        ))}
      </div>

      <div className="barre-recherche" role="search">
        <span className="barre-recherche-champ">
          <Icone nom="recherche" taille={18} />
          <input
            type="search"
            placeholder="Rechercher…"
            aria-label={`Rechercher dans ${module.nom}`}
            value={vue.recherche}
            onChange={(e) => liste.changerVue({ recherche: e.target.value })}
          />
        </span>
        {champStatut && (
          <select
            aria-label="Filtrer par statut"
            value={vue.filtreStatut}
            onChange={(e) => liste.changerVue({ filtreStatut: e.target.value })}
          >
            <option value="TOUS">Tous</option>
            {(champStatut.options ?? []).map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
          </select>
        )}
        {peutEcrire && (
          <button
            type="button"
            className="bouton bouton-principal bouton-ajouter"
            aria-label={`Ajouter ${module.objetCentral}`}
            onClick={p.onNouveau}
          >
            +
          </button>
        )}
      </div>

      {selection.size > 0 && (
        <div className="barre-selection">
          {p.peutSupprimer && (
            <button
              type="button"
              className="bouton bouton-danger"
              onClick={() => p.onDemanderSuppression([...selection], `${selection.size} élément(s) sélectionné(s)`)}
            >
              Supprimer ({selection.size})
            </button>
          )}
          {p.actionsSelection}
        </div>
      )}

      {apercu && (
        <p className="visuellement-cache" role="status">
          Chargement des données locales...
        </p>
      )}
      {liste.chargement && !apercu ? (
        <p className="etat-liste" role="status">
          Chargement des données locales...
        </p>
      ) : affichees.length === 0 && !apercu ? (
        liste.fiches.length === 0 ? (
          <div className="etat-liste">
            <p>Aucun élément enregistré dans {module.nom}.</p>
            {peutEcrire && (
              <button type="button" className="bouton bouton-principal" onClick={p.onNouveau}>
                Créer le premier élément
              </button>
            )}
          </div>
        ) : (
          <div className="etat-liste">
            <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
            <button type="button" className="bouton" onClick={() => liste.changerVue({ recherche: '', filtreStatut: 'TOUS' })}>
              Effacer les filtres
            </button>
          </div>
        )
      ) : p.telephone && !a.actif ? (
        <TableTelephone {...tableCommune} onActions={p.onActions} />
      ) : (
        // With `apercu`, the first screen as it last showed (the table
        // unchanged since), inert until the list is in; the same table then
        // takes the list.
        <TableLarge
          {...tableCommune}
          peutEcrire={peutEcrire}
          onAnnulerTri={liste.annulerTri}
          onModifier={p.onModifier}
          modeAlignement={a.actif}
          preferences={a.preferences}
          cible={a.cible}
          onCibler={a.cibler}
          {...(apercu && { ...INERTE, fiches: apercu.fiches, premierEcran: { nombre: apercu.total } })}
        />
      )}
    </>
  );
}
