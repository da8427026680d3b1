// Home dashboard: who is working where, the record counts, and one click to
// each module.
import { useState } from 'react';
import { Icone } from '../../ui/icone';
import { LigneMessage } from '../../ui/ligne-message';
import { MODULES } from '../../core/modules/liste-modules';
import { paysParCode } from '../../core/pays';
import { libelleRole } from '../../core/roles';
import { comptagesConnus, totalFiches } from '../../core/comptages';
import type { Structure } from '../../core/structure';
import type { CompteStocke } from '../../core/types-base';
import type { SourceFiches } from '../../core/source/source';
import { AujourdhuiAtelier } from './jour/aujourdhui-atelier';
import './tableau-de-bord.css';

export interface ProprietesTableauDeBord {
  telephone: boolean;
  structure: Structure;
  compte: CompteStocke | null;
  comptages: Record<string, number>;
  secondaire: boolean;
  enLigne: boolean;
  peutEcrire: boolean;
  genererExemples: () => Promise<{ ok: boolean; message: string }>;
  ouvrirAide: () => void;
  ouvrirModule: (moduleId: string) => void;
  /** Where the day's blocks read the records; without it they are not shown. */
  source?: SourceFiches;
  /** Opens one record's sheet in its module. */
  ouvrirFiche?: (moduleId: string, id: string) => void;
}

export function TableauDeBord(p: ProprietesTableauDeBord) {
  const { telephone, structure, compte, comptages } = p;
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState('');
  // Until the counts come (the workspace shows before them), no figure and no
  // sample offer: an empty workshop is not yet known to be empty.
  const connus = comptagesConnus(comptages);
  const total = totalFiches(comptages);
  const pays = paysParCode(structure.paysCode).nom;
  const nom = String(compte?.nom_complet || compte?.identifiant || '');
  const role = libelleRole(compte?.role);
  const exemplesPossibles = connus && total === 0 && !p.secondaire && p.peutEcrire;

  const chargerExemples = async () => {
    setEnCours(true);
    const r = await p.genererExemples();
    setEnCours(false);
    setErreur(r.ok ? '' : r.message);
  };

  return (
    <section className="tableau-de-bord" aria-labelledby="titre-tableau-de-bord">
      <div className="tdb-entete">
        <div>
          <h1 id="titre-tableau-de-bord">Tableau de bord — {structure.nomOrganisme}</h1>
          {telephone ? (
            <p className="tdb-puces">
              <span className="tdb-puce">
                {pays} · {structure.devise}
              </span>
              <span className="tdb-puce">
                {nom} ({role})
              </span>
            </p>
          ) : (
            <p className="tdb-session">
              {pays} · {structure.devise} · Session : <strong>{nom}</strong> ({role})
            </p>
          )}
        </div>
        <div className="tdb-actions">
          {exemplesPossibles && (
            <button type="button" className="bouton bouton-principal" disabled={enCours} aria-busy={enCours} onClick={chargerExemples}>
              Charger des exemples (5 modules)
            </button>
          )}
          <button type="button" className="bouton" onClick={() => p.ouvrirAide()}>
            <Icone nom="aide" />
            Guide interactif
          </button>
        </div>
      </div>
      <LigneMessage message={erreur} erreur onFermer={() => setErreur('')} />
      <div className="tdb-cartes">
        <div className="tdb-carte">
          <span className="tdb-carte-libelle">Total enregistrements</span>
          <strong className="tdb-carte-valeur" aria-busy={!connus}>
            {connus ? total : '…'}
          </strong>
        </div>
        <div className="tdb-carte">
          <span className="tdb-carte-libelle">Modules intégrés</span>
          <strong className="tdb-carte-valeur">{MODULES.length}</strong>
        </div>
        {p.secondaire && (
          <div className="tdb-carte">
            <span className="tdb-carte-libelle">Mode collaborateur</span>
            <strong className="tdb-carte-valeur tdb-carte-texte">{p.enLigne ? 'Wi-Fi synchronisé' : 'Hors ligne'}</strong>
          </div>
        )}
      </div>
      {p.source && (
        <AujourdhuiAtelier
          source={p.source}
          structure={structure}
          ouvrirCommande={(id) => (p.ouvrirFiche ? p.ouvrirFiche('module1', id) : p.ouvrirModule('module1'))}
          ouvrirModule={p.ouvrirModule}
        />
      )}
      <h2 className="tdb-sous-titre">Accès rapide aux cinq modules</h2>
      <ul className="tdb-modules">
        {MODULES.map((m) => {
          const n = comptages[m.id];
          // The name is the visible text ("Commandes & Tenues 3 fiches"), so a
          // voice user can say what she sees; the unit is for screen readers only.
          const unite = n === undefined ? 'comptage en cours' : n > 1 ? 'fiches' : 'fiche';
          return (
            <li key={m.id}>
              <button type="button" className="tdb-module" onClick={() => p.ouvrirModule(m.id)}>
                <Icone nom={m.icone} taille={24} />
                <span className="tdb-module-nom">{telephone ? m.nomCourt : m.nom}</span>{' '}
                <span className="tdb-badge">{n ?? '…'}</span>
                <span className="visuellement-cache"> {unite}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
