// Offline help centre: first steps, then one tab per module built from its
// definition. Tabs follow the usual keyboard pattern (arrows, Home, End).
import { useRef, useState, type KeyboardEvent } from 'react';
import type { DefinitionModule } from '../core/modules/types';
import { Icone } from '../ui/icone';
import { champsAide, documentAide, libelleOnglet } from './aide';
import { EDITEUR, LOGICIEL } from './editeur';
import './aide.css';

export interface ProprietesEcranAide {
  modules: readonly DefinitionModule[];
  onOuvrirModule: (moduleId: string) => void;
  onOuvrirFormation: () => void;
}

const PRISE_EN_MAIN = 'prise-en-main';

function PriseEnMain() {
  return (
    <ol className="aide-cartes">
      <li className="aide-carte">
        <h2>1. Travail 100 % hors ligne et données locales</h2>
        <p>
          Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise pour
          saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.
        </p>
      </li>
      <li className="aide-carte">
        <h2>2. Sauvegardes chiffrées et sécurité</h2>
        <p>
          Dans <strong>Paramètres</strong>, exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre
          phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.
        </p>
      </li>
    </ol>
  );
}

function CarteModule({ module, onOuvrir }: { module: DefinitionModule; onOuvrir: () => void }) {
  return (
    <article className="aide-carte" aria-labelledby={`aide-titre-${module.id}`}>
      <h2 id={`aide-titre-${module.id}`}>Module : {module.nom}</h2>
      <p>
        Objet géré : <strong>{module.objetCentral}</strong> · Document associé : <strong>{documentAide(module)}</strong>.
      </p>
      <ol className="aide-etapes">
        <li>
          Touchez le bouton carré <strong>« + »</strong> en haut à droite de la liste pour ouvrir le formulaire de création.
        </li>
        <li>
          Renseignez les champs obligatoires : <strong>{champsAide(module).join(', ')}</strong>.
        </li>
        <li>
          Cliquez sur <strong>Ouvrir</strong> sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager
          sur WhatsApp, afficher l'<strong>Aperçu A4</strong>, <strong>Imprimer</strong> ou <strong>Exporter en PDF</strong>.
        </li>
        <li>
          Utilisez <strong>Fiche vierge</strong> pour imprimer un relevé papier à remplir sur le terrain puis reporter sans
          doublon, ou <strong>CSV</strong> pour exporter / importer vos tableaux.
        </li>
      </ol>
      <button type="button" className="bouton bouton-principal" onClick={onOuvrir}>
        Ouvrir {module.nom}
      </button>
    </article>
  );
}

export function EcranAide({ modules, onOuvrirModule, onOuvrirFormation }: ProprietesEcranAide) {
  const [onglet, setOnglet] = useState(PRISE_EN_MAIN);
  const onglets = useRef<(HTMLButtonElement | null)[]>([]);
  const ids = [PRISE_EN_MAIN, ...modules.map((m) => m.id)];
  const module = modules.find((m) => m.id === onglet);

  const clavier = (e: KeyboardEvent, index: number) => {
    const dernier = ids.length - 1;
    const cible =
      e.key === 'ArrowRight' ? (index === dernier ? 0 : index + 1)
      : e.key === 'ArrowLeft' ? (index === 0 ? dernier : index - 1)
      : e.key === 'Home' ? 0
      : e.key === 'End' ? dernier
      : null;
    if (cible === null) return;
    e.preventDefault();
    setOnglet(ids[cible]);
    onglets.current[cible]?.focus();
  };

  return (
    <section className="ecran-aide" aria-labelledby="titre-aide">
      <div className="aide-entete">
        <div>
          <h1 id="titre-aide">Aide interactive hors ligne — {LOGICIEL.nom}</h1>
          <p className="aide-sous-titre">
            Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : <strong>{EDITEUR.assistance}</strong>
          </p>
        </div>
        <button type="button" className="bouton bouton-or" onClick={onOuvrirFormation}>
          <Icone nom="formation" taille={18} />
          Ouvrir la Formation
        </button>
      </div>

      <div className="aide-onglets" role="tablist" aria-label="Rubriques de l’aide">
        {ids.map((id, i) => {
          const m = modules.find((x) => x.id === id);
          const actif = id === onglet;
          return (
            <button
              key={id}
              ref={(el) => {
                onglets.current[i] = el;
              }}
              type="button"
              role="tab"
              id={`aide-onglet-${id}`}
              aria-selected={actif}
              aria-controls="aide-panneau"
              tabIndex={actif ? 0 : -1}
              className="aide-onglet"
              onClick={() => setOnglet(id)}
              onKeyDown={(e) => clavier(e, i)}
            >
              {m && <Icone nom={m.icone} taille={18} />}
              {m ? libelleOnglet(m) : 'Prise en main'}
            </button>
          );
        })}
      </div>

      <div id="aide-panneau" role="tabpanel" aria-labelledby={`aide-onglet-${onglet}`} className="aide-panneau">
        {module ? <CarteModule module={module} onOuvrir={() => onOuvrirModule(module.id)} /> : <PriseEnMain />}
      </div>
    </section>
  );
}
