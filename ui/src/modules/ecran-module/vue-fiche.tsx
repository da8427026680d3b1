// Read-only sheet of one record.
import { useEffect, useRef, type ReactNode } from 'react';
import type { DefinitionModule } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { estMontantAffiche, formaterMontantEcran, formaterQuantite, typographieMontant } from '../../core/montants';
import { libelleCourtChamp } from '../champs/presentation';
import { BadgeStatut } from './badge-statut';
import { estVide, referenceFiche } from './presentation-liste';

export interface ProprietesVueFiche {
  module: DefinitionModule;
  fiche: Fiche;
  devise: string;
  telephone: boolean;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onModifier: () => void;
  onSupprimer: () => void;
  onWhatsApp: () => void;
  /** Orientation, preview, print and PDF buttons of the sheet. */
  actionsDocuments?: ReactNode;
  /** Shown under the fields: records this one refers to. */
  complement?: ReactNode;
}

export function VueFiche({ module, fiche, devise, telephone, peutEcrire, peutSupprimer, onModifier, onSupprimer, onWhatsApp, actionsDocuments, complement }: ProprietesVueFiche) {
  const aStatut = module.champs.some((c) => c.type === 'statut') && !estVide(fiche.statut);
  // The page's main heading on wide screens; on phones the bar above holds it.
  const Titre = telephone ? 'h2' : 'h1';
  // The button that opened the sheet is gone with the list: focus goes to its
  // title, so the keyboard and screen readers start from the sheet.
  const titre = useRef<HTMLHeadingElement>(null);
  useEffect(() => titre.current?.focus(), []);
  return (
    <article className="fiche-module" aria-labelledby="fiche-titre">
      <div className="fiche-entete">
        <div>
          <Titre id="fiche-titre" className="fiche-titre" ref={titre} tabIndex={-1}>
            Fiche {module.objetCentral} — {referenceFiche(module, fiche)}
          </Titre>
          <p className="fiche-version">Version {String(fiche.version_enregistrement ?? 1)}</p>
        </div>
        {aStatut && <BadgeStatut valeur={fiche.statut} />}
      </div>
      <dl className="fiche-grille">
        {module.champs.map((champ) => {
          const v = fiche[champ.cle];
          let contenu;
          if (v === undefined || v === null || v === '') contenu = '—';
          else if (champ.type === 'statut') contenu = <BadgeStatut valeur={v} />;
          else if (estMontantAffiche(champ.cle, champ.type)) contenu = formaterMontantEcran(v, devise);
          else if (champ.type === 'decimal') contenu = typographieMontant(formaterQuantite(v));
          else contenu = String(v);
          const large = champ.type === 'textarea' || String(v ?? '').length > 26;
          return (
            <div key={champ.cle} className={large ? 'fiche-cellule fiche-cellule-large' : 'fiche-cellule'}>
              <dt>{libelleCourtChamp(champ, devise)}</dt>
              <dd>{contenu}</dd>
            </div>
          );
        })}
      </dl>
      {complement}
      <div className="fiche-actions">
        {peutSupprimer && (
          <button type="button" className="bouton bouton-danger" onClick={onSupprimer}>
            Supprimer
          </button>
        )}
        {peutEcrire && (
          <button type="button" className="bouton bouton-principal" onClick={onModifier}>
            Modifier
          </button>
        )}
        <button type="button" className="bouton" onClick={onWhatsApp}>
          WhatsApp
        </button>
        {actionsDocuments}
      </div>
    </article>
  );
}
