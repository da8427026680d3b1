// The module screen's dialogs: unsaved changes on leaving the form, the
// confirmation of a deletion, and the phone's action sheet of one record.
import type { ReactNode } from 'react';
import type { Fiche } from '../../core/types-base';
import { Dialogue } from '../../ui/dialogue';

export type DialogueOuvert =
  { type: 'sale' } | { type: 'suppression'; ids: string[]; libelle: string } | { type: 'actions'; fiche: Fiche } | null;

export interface ProprietesDialoguesModule {
  dialogue: DialogueOuvert;
  /** A save or a deletion is running. */
  enCours: boolean;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  nomFiche: (f: Fiche) => string;
  onFermer: () => void;
  onAbandonner: () => void;
  onEnregistrer: () => void;
  onConfirmerSuppression: (ids: string[]) => void;
  onOuvrirFiche: (f: Fiche) => void;
  onModifier: (f: Fiche) => void;
  onDemanderSuppression: (ids: string[], libelle: string) => void;
  /** The record's document entries in the action sheet. */
  actionsDocuments: (f: Fiche) => ReactNode;
}

export function DialoguesModule(p: ProprietesDialoguesModule) {
  const { dialogue, enCours, onFermer } = p;
  if (dialogue?.type === 'sale') {
    return (
      <Dialogue
        nomAccessible="Modifications non enregistrées"
        titre="Modifications non enregistrées"
        onFermer={onFermer}
        actions={
          <>
            <button type="button" className="bouton" onClick={onFermer}>
              Continuer la saisie
            </button>
            <button type="button" className="bouton bouton-danger" onClick={p.onAbandonner}>
              Abandonner
            </button>
            <button type="button" className="bouton bouton-principal" disabled={enCours} onClick={p.onEnregistrer}>
              Enregistrer
            </button>
          </>
        }
      >
        <p>
          Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos
          modifications ?
        </p>
      </Dialogue>
    );
  }
  if (dialogue?.type === 'suppression') {
    return (
      <Dialogue
        nomAccessible="Confirmer la suppression"
        titre="Confirmer la suppression"
        occupe={enCours}
        onFermer={onFermer}
        actions={
          <>
            <button type="button" className="bouton" disabled={enCours} onClick={onFermer}>
              Annuler
            </button>
            <button
              type="button"
              className="bouton bouton-danger"
              disabled={enCours}
              onClick={() => p.onConfirmerSuppression(dialogue.ids)}
            >
              {enCours ? 'Suppression en cours…' : 'Confirmer la suppression'}
            </button>
          </>
        }
      >
        <p>
          Voulez-vous supprimer définitivement {dialogue.libelle} ? Cette opération est enregistrée dans le journal d'audit
          SHA-256.
        </p>
      </Dialogue>
    );
  }
  if (dialogue?.type === 'actions') {
    const f = dialogue.fiche;
    return (
      <Dialogue
        nomAccessible={`Actions — ${p.nomFiche(f)}`}
        titre={p.nomFiche(f)}
        onFermer={onFermer}
        className="feuille-actions"
      >
        <div className="feuille-actions-liste">
          <button type="button" className="bouton" onClick={onFermer}>
            Retour
          </button>
          <button type="button" className="bouton" onClick={() => p.onOuvrirFiche(f)}>
            Ouvrir la fiche détaillée
          </button>
          {p.peutEcrire && (
            <button type="button" className="bouton" onClick={() => p.onModifier(f)}>
              Modifier l'enregistrement
            </button>
          )}
          {p.actionsDocuments(f)}
          {p.peutSupprimer && (
            <button type="button" className="bouton bouton-danger" onClick={() => p.onDemanderSuppression([f.id], p.nomFiche(f))}>
              Supprimer
            </button>
          )}
          <button type="button" className="bouton" onClick={onFermer}>
            Fermer
          </button>
        </div>
      </Dialogue>
    );
  }
  return null;
}
