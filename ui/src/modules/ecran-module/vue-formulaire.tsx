// Create/edit form of a record.
import { useEffect, useRef } from 'react';
import { ChampsFormulaire, type ProprietesChampsFormulaire } from '../champs/champs-formulaire';

// The fields' own props pass straight through to ChampsFormulaire.
export interface ProprietesVueFormulaire extends ProprietesChampsFormulaire {
  edition: boolean;
  proposerFormation: boolean;
  enCours: boolean;
  onAnnuler: () => void;
  onEnregistrer: () => void;
  onFormation: () => void;
}

export function VueFormulaire(p: ProprietesVueFormulaire) {
  const titre = `${p.edition ? 'Modifier' : 'Enregistrer'} — ${p.module.objetCentral}`;
  // The page's main heading on wide screens; on phones the bar above holds it.
  const Titre = p.telephone ? 'h2' : 'h1';
  // The button that opened the form is gone with the list: focus goes to its
  // title, so Tab leads on to the first field.
  const titreRef = useRef<HTMLHeadingElement>(null);
  useEffect(() => titreRef.current?.focus(), []);
  return (
    <form
      className="formulaire-module"
      aria-label={titre}
      noValidate
      onSubmit={(e) => {
        e.preventDefault();
        p.onEnregistrer();
      }}
    >
      <div className="formulaire-entete">
        <Titre className="formulaire-titre" ref={titreRef} tabIndex={-1}>
          {titre}
        </Titre>
        {p.proposerFormation && (
          <button type="button" className="bouton bouton-or" onClick={p.onFormation}>
            S'entraîner sur ce formulaire
          </button>
        )}
      </div>
      {/* Read-only while saving: a keystroke then would write the draft back after it was removed. */}
      <fieldset className="formulaire-champs" disabled={p.enCours} aria-busy={p.enCours || undefined}>
        <ChampsFormulaire
          module={p.module}
          valeurs={p.valeurs}
          erreurs={p.erreurs}
          devise={p.devise}
          paysCode={p.paysCode}
          telephone={p.telephone}
          prefixeIds={p.prefixeIds}
          onChange={p.onChange}
          suggestions={p.suggestions}
        />
      </fieldset>
      <div className="formulaire-actions">
        <button type="button" className="bouton" onClick={p.onAnnuler}>
          Annuler
        </button>
        <button type="submit" className="bouton bouton-principal" disabled={p.enCours} aria-busy={p.enCours || undefined}>
          {p.edition ? 'Mettre à jour' : 'Enregistrer'}
        </button>
      </div>
    </form>
  );
}
