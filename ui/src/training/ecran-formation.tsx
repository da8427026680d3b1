// "Formation" screen: one card per module with its practice count, mark and
// badge, the evaluation form, the certificate and diploma dialog.
import { useEffect, useRef, useState } from 'react';
import type { BaseLocale } from '../core/base-locale';
import type { DefinitionModule } from '../core/modules/types';
import { dateDuJour } from '../platform/horloge';
import { Icone } from '../ui/icone';
import { LigneMessage } from '../ui/ligne-message';
import { DialogueTitre } from './dialogue-titre';
import { LOGICIEL, SEUIL_REUSSITE } from './editeur';
import { questionsModule } from './questions';
import { estReussi, referenceDiplome, type LigneFormation } from './resultats';
import { enregistrerEvaluation, lireFormation } from './stockage-formation';
import type { TitreFormation } from './titre-pdf';
import './formation.css';

export interface ProprietesEcranFormation {
  base: BaseLocale;
  modules: readonly DefinitionModule[];
  /** Full name of the logged-in account: rows are kept under it. */
  apprenant: string;
  /** Turns practice mode on and opens the module. */
  onEntrainer: (moduleId: string) => void;
  /** Clock, for tests. */
  maintenant?: () => Date;
}

type Badge = { texte: string; classe: string };
function badge(ligne: LigneFormation | undefined): Badge {
  if (!ligne) return { texte: 'À commencer', classe: 'formation-badge-neutre' };
  return estReussi(ligne)
    ? { texte: 'Réussi', classe: 'formation-badge-reussi' }
    : { texte: 'À reprendre', classe: 'formation-badge-reprendre' };
}

interface Evaluation {
  module: DefinitionModule;
  reponses: (number | undefined)[];
}

const idCarte = (moduleId: string) => `formation-evaluer-${moduleId}`;

export function EcranFormation({ base, modules, apprenant, onEntrainer, maintenant = () => new Date() }: ProprietesEcranFormation) {
  const [lignes, setLignes] = useState<Map<string, LigneFormation>>(new Map());
  const [fiches, setFiches] = useState<Record<string, number>>({});
  const [charge, setCharge] = useState(false);
  const [message, setMessage] = useState<{ texte: string; erreur: boolean }>({ texte: '', erreur: false });
  const [evaluation, setEvaluation] = useState<Evaluation | null>(null);
  const [enCours, setEnCours] = useState(false);
  const [titre, setTitre] = useState<TitreFormation | null>(null);
  const titreEvaluation = useRef<HTMLHeadingElement>(null);

  // Rows and counts are read on opening; a late answer for another learner is dropped.
  useEffect(() => {
    let actif = true;
    void lireFormation(base, apprenant, modules).then((lecture) => {
      if (!actif) return;
      setLignes(lecture.lignes);
      setFiches(lecture.fichesEntrainement);
      setCharge(true);
      if (lecture.erreur) setMessage({ texte: lecture.erreur, erreur: true });
    });
    return () => {
      actif = false;
    };
  }, [base, apprenant, modules]);

  // Focus moves to an evaluation when it opens, not on every answer.
  const evaluationOuverte = evaluation?.module.id;
  useEffect(() => {
    if (evaluationOuverte) titreEvaluation.current?.focus();
  }, [evaluationOuverte]);

  const reussis = modules.filter((m) => estReussi(lignes.get(m.id))).length;
  const diplome = charge && modules.length > 0 && reussis === modules.length;

  const ouvrirEvaluation = (module: DefinitionModule) => {
    setMessage({ texte: '', erreur: false });
    setEvaluation({ module, reponses: [] });
  };

  const fermerEvaluation = (moduleId: string) => {
    setEvaluation(null);
    // Focus goes back to the card the evaluation came from.
    requestAnimationFrame(() => document.getElementById(idCarte(moduleId))?.focus());
  };

  const corriger = async () => {
    if (!evaluation || enCours) return;
    setEnCours(true);
    const r = await enregistrerEvaluation(base, {
      module: evaluation.module,
      apprenant,
      reponses: evaluation.reponses,
      maintenant: maintenant(),
    });
    setEnCours(false);
    setMessage({ texte: r.message, erreur: !r.ok });
    if (!r.ok) return; // answers kept: missing ones can be given, a failed write tried again
    setLignes((avant) => new Map(avant).set(r.ligne.module_id, r.ligne));
    fermerEvaluation(evaluation.module.id);
  };

  const ouvrirCertificat = (module: DefinitionModule) => {
    const ligne = lignes.get(module.id);
    // Below the pass mark there is no certificate, whatever the row says.
    if (!estReussi(ligne) || !ligne.date_reussite || !ligne.date_delivrance) return;
    setTitre({
      genre: 'certificat', apprenant, module: module.nom, note: ligne.note,
      dateReussite: ligne.date_reussite, dateDelivrance: ligne.date_delivrance, reference: ligne.reference,
    });
  };

  const ouvrirDiplome = () => {
    const instant = maintenant();
    const jour = dateDuJour(instant);
    setTitre({
      genre: 'diplome', apprenant, module: '', note: 20,
      dateReussite: jour, dateDelivrance: jour, reference: referenceDiplome(instant),
    });
  };

  return (
    <section className="ecran-formation" aria-labelledby="titre-formation">
      <h1 id="titre-formation">Formation officielle — {LOGICIEL.nom}</h1>
      <p className="formation-progression">
        Apprenant : {apprenant} · Progression : {reussis} module(s) réussi(s) sur {modules.length} (seuil de réussite :{' '}
        {SEUIL_REUSSITE}/20).
      </p>
      <LigneMessage message={message.texte} erreur={message.erreur} onFermer={() => setMessage({ texte: '', erreur: false })} />

      {evaluation && (
        <form
          className="formation-evaluation"
          aria-labelledby="titre-evaluation"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            void corriger();
          }}
        >
          <h2 id="titre-evaluation" ref={titreEvaluation} tabIndex={-1}>
            Évaluation vérifiée — {evaluation.module.nom} (notée sur 20)
          </h2>
          {questionsModule(evaluation.module).map((q, i) => (
            <fieldset key={q.id} className="formation-question" disabled={enCours}>
              <legend>
                Question {i + 1}/5 — {q.enonce}
              </legend>
              {q.options.map((option, j) => (
                <label key={option} className="formation-option">
                  <input
                    type="radio"
                    name={`${evaluation.module.id}-${q.id}`}
                    checked={evaluation.reponses[i] === j}
                    onChange={() =>
                      setEvaluation((e) => {
                        if (!e) return e;
                        const reponses = [...e.reponses];
                        reponses[i] = j;
                        return { ...e, reponses };
                      })
                    }
                  />
                  <span>{option}</span>
                </label>
              ))}
            </fieldset>
          ))}
          <div className="formation-actions">
            <button type="button" className="bouton" disabled={enCours} onClick={() => fermerEvaluation(evaluation.module.id)}>
              Annuler
            </button>
            <button type="submit" className="bouton bouton-principal" disabled={enCours} aria-busy={enCours || undefined}>
              Corriger et noter (/20)
            </button>
          </div>
        </form>
      )}

      <ul className="formation-cartes" aria-busy={!charge || undefined}>
        {modules.map((m) => {
          const ligne = lignes.get(m.id);
          const b = badge(ligne);
          return (
            <li key={m.id} className="formation-carte">
              <div className="formation-carte-entete">
                <h2>{m.nom}</h2>
                <span className={`formation-badge ${b.classe}`}>{b.texte}</span>
              </div>
              <p className="formation-carte-detail">
                Exercice guidé sur « {m.objetCentral} » · Fiches d'entraînement créées : {fiches[m.id] ?? 0} · Note :{' '}
                {ligne ? `${ligne.note}/20` : 'À évaluer'}
              </p>
              <div className="formation-actions">
                <button
                  type="button"
                  className="bouton bouton-principal"
                  aria-label={`S'entraîner en mode formation — ${m.nom}`}
                  onClick={() => onEntrainer(m.id)}
                >
                  <Icone nom="formation" taille={18} />
                  S'entraîner en mode formation
                </button>
                <button
                  type="button"
                  id={idCarte(m.id)}
                  className="bouton"
                  aria-label={`Passer l'évaluation (/20) — ${m.nom}`}
                  onClick={() => ouvrirEvaluation(m)}
                >
                  Passer l'évaluation (/20)
                </button>
                {estReussi(ligne) && (
                  <button
                    type="button"
                    className="bouton bouton-or"
                    aria-label={`Certificat officiel — ${m.nom}`}
                    onClick={() => ouvrirCertificat(m)}
                  >
                    <Icone nom="certificat" taille={18} />
                    Certificat officiel
                  </button>
                )}
              </div>
            </li>
          );
        })}
      </ul>

      {diplome && (
        <div className="formation-diplome">
          <Icone nom="diplome" taille={28} />
          <div>
            <h2>Diplôme officiel KORVEL de fin de formation acquis</h2>
            <p>Tous les 5 modules ont atteint le seuil de {SEUIL_REUSSITE}/20.</p>
          </div>
          <button type="button" className="bouton bouton-or" onClick={ouvrirDiplome}>
            Ouvrir le diplôme officiel KORVEL
          </button>
        </div>
      )}

      {titre && <DialogueTitre titre={titre} onFermer={() => setTitre(null)} />}
    </section>
  );
}
