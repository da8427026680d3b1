// Home dashboard: who is working where, the record counts, and one click to
// each module.
import { useState } from 'react';
import { Icone } from '../../ui/icone';
import { LigneMessage } from '../../ui/ligne-message';
import { MODULES } from '../../core/modules/liste-modules';
import { paysParCode } from '../../core/pays';
import { libelleRole } from '../../core/roles';
import { useControleur, useEtat } from '../../app/controleur/contexte';
import { comptagesConnus, totalFiches } from '../../core/comptages';
import './tableau-de-bord.css';

export function TableauDeBord({ telephone }: { telephone: boolean }) {
  const c = useControleur();
  const e = useEtat();
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState('');
  // Until the counts come (the workspace shows before them), no figure and no
  // sample offer: an empty workshop is not yet known to be empty.
  const connus = comptagesConnus(e.comptages);
  const total = totalFiches(e.comptages);
  const pays = paysParCode(e.structure.paysCode).nom;
  const nom = String(e.compte?.nom_complet || e.compte?.identifiant || '');
  const role = libelleRole(e.compte?.role);
  const exemplesPossibles = connus && total === 0 && !e.secondaire && c.droits.peutEcrire;

  const chargerExemples = async () => {
    setEnCours(true);
    const r = await c.genererExemples();
    setEnCours(false);
    setErreur(r.ok ? '' : r.message);
  };

  return (
    <section className="tableau-de-bord" aria-labelledby="titre-tableau-de-bord">
      <div className="tdb-entete">
        <div>
          <h1 id="titre-tableau-de-bord">Tableau de bord — {e.structure.nomOrganisme}</h1>
          {telephone ? (
            <p className="tdb-puces">
              <span className="tdb-puce">
                {pays} · {e.structure.devise}
              </span>
              <span className="tdb-puce">
                {nom} ({role})
              </span>
            </p>
          ) : (
            <p className="tdb-session">
              {pays} · {e.structure.devise} · Session : <strong>{nom}</strong> ({role})
            </p>
          )}
        </div>
        <div className="tdb-actions">
          {exemplesPossibles && (
            <button type="button" className="bouton bouton-principal" disabled={enCours} aria-busy={enCours} onClick={chargerExemples}>
              Charger des exemples (5 modules)
            </button>
          )}
          <button type="button" className="bouton" onClick={() => c.ouvrirEcran('aide')}>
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
        {e.secondaire && (
          <div className="tdb-carte">
            <span className="tdb-carte-libelle">Mode collaborateur</span>
            <strong className="tdb-carte-valeur tdb-carte-texte">{e.enLigne ? 'Wi-Fi synchronisé' : 'Hors ligne'}</strong>
          </div>
        )}
      </div>
      <h2 className="tdb-sous-titre">Accès rapide aux cinq modules</h2>
      <ul className="tdb-modules">
        {MODULES.map((m) => {
          const n = e.comptages[m.id];
          const compte = n === undefined ? 'comptage en cours' : `${n} ${n > 1 ? 'fiches' : 'fiche'}`;
          return (
            <li key={m.id}>
              <button
                type="button"
                className="tdb-module"
                aria-label={`${telephone ? m.nomCourt : m.nom} (${compte})`}
                onClick={() => c.ouvrirModule(m.id)}
              >
                <Icone nom={m.icone} taille={24} />
                <span className="tdb-module-nom">{telephone ? m.nomCourt : m.nom}</span>
                <span className="tdb-badge">{n ?? '…'}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
