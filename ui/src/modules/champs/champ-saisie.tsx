// One form field of any kind other than a date: number, list, telephone,
// text, notes or computed value, with its label, hint and error lines.
import { useLayoutEffect, useRef, useState } from 'react';
import type { DefinitionChamp } from '../../core/modules/types';
import type { PresentationChamp } from './presentation';
import { estCleTelephone } from './presentation';
import type { ColonneTelephone, PlacementChamp } from './disposition';
import { afficherNombreSaisi, lireNombreSaisi } from './nombres';
import { formaterMontantEcran } from '../../core/montants';
import { classeChamp, styleChamp } from './champ-date';
import { SaisieSuggestions, type Suggestion } from './suggestions';
import './champs.css';

export interface ProprietesChampSaisie {
  champ: DefinitionChamp;
  /** The input's id, unique on the page (the key alone can clash). */
  id: string;
  presentation: PresentationChamp;
  valeur: unknown;
  erreur?: string;
  devise: string;
  placement?: PlacementChamp;
  colonneTelephone?: ColonneTelephone;
  onChange: (valeur: unknown) => void;
  /** Values offered while typing (a field with a `reference`). */
  suggestions?: readonly Suggestion[];
}

export function ChampSaisie({ champ, id, presentation, valeur, erreur, devise, placement, colonneTelephone, onChange, suggestions }: ProprietesChampSaisie) {
  const [focus, setFocus] = useState(false);
  // While a number box has the focus it shows what was typed, as typed ("2,"
  // on the way to "2,5"); the value stored is what that text reads as.
  const [saisi, setSaisi] = useState<{ texte: string; valeur: unknown } | null>(null);
  const boiteNombre = useRef<HTMLInputElement>(null);
  const parPointeur = useRef(false);
  const aSelectionner = useRef(false);
  // Entering a number box swaps "30 000" for "30000", which loses the
  // select-all a keyboard entry gets: select again once the plain text shows,
  // so that typing replaces the amount instead of appending to it.
  useLayoutEffect(() => {
    if (!focus || !aSelectionner.current) return;
    aSelectionner.current = false;
    boiteNombre.current?.select();
  }, [focus]);
  const idAide = `${id}-aide`;
  const idErreur = `${id}-erreur`;
  const decrit = [idAide, erreur ? idErreur : ''].filter(Boolean).join(' ');
  const communs = {
    id,
    name: champ.cle,
    className: 'champ-boite',
    'aria-invalid': erreur ? true : undefined,
    'aria-describedby': decrit,
    'aria-required': champ.obligatoire || undefined,
  } as const;
  const texte = valeur === undefined || valeur === null ? '' : String(valeur);

  let boite;
  switch (champ.type) {
    case 'entier':
    case 'montant':
    case 'decimal': {
      const decimal = champ.type === 'decimal';
      boite = (
        <input
          {...communs}
          ref={boiteNombre}
          type="text"
          inputMode={decimal ? 'decimal' : 'numeric'}
          autoComplete="off"
          placeholder={presentation.placeholder}
          value={
            focus && saisi && Object.is(saisi.valeur, valeur) ? saisi.texte : afficherNombreSaisi(valeur, champ.type, focus)
          }
          onPointerDown={() => {
            parPointeur.current = true;
          }}
          onFocus={() => {
            // A click places the caret where the user pointed; only Tab (or a
            // programmatic focus) selects the whole amount.
            aSelectionner.current = !parPointeur.current;
            parPointeur.current = false;
            setFocus(true);
          }}
          onBlur={() => {
            parPointeur.current = false;
            setFocus(false);
            setSaisi(null);
          }}
          onChange={(e) => {
            const lue = lireNombreSaisi(e.target.value, decimal);
            setSaisi({ texte: e.target.value, valeur: lue });
            onChange(lue);
          }}
        />
      );
      break;
    }
    case 'select':
    case 'statut': {
      const options = champ.options ?? [];
      // A stored value outside the list (older data, an import) stays visible and kept.
      const horsListe = texte !== '' && !options.includes(texte);
      boite = (
        <select {...communs} value={texte} onChange={(e) => onChange(e.target.value)}>
          <option value="">Sélectionner...</option>
          {horsListe && <option value={texte}>{texte}</option>}
          {options.map((o) => (
            <option key={o} value={o}>
              {o}
            </option>
          ))}
        </select>
      );
      break;
    }
    case 'textarea':
      boite = (
        <textarea
          {...communs}
          className="champ-boite champ-notes"
          placeholder={presentation.placeholder}
          value={texte}
          onChange={(e) => onChange(e.target.value)}
        />
      );
      break;
    case 'calcule':
      // Worked out from the other fields: read, never typed into, so Tab goes past it.
      boite = (
        <input
          {...communs}
          className="champ-boite champ-calcule"
          readOnly
          tabIndex={-1}
          value={typeof valeur === 'number' && Number.isFinite(valeur) ? formaterMontantEcran(valeur, devise) : texte}
        />
      );
      break;
    default: {
      const tel = estCleTelephone(champ.cle);
      if (suggestions && !tel) {
        boite = <SaisieSuggestions communs={communs} valeur={texte} suggestions={suggestions} placeholder={presentation.placeholder} onChange={onChange} />;
        break;
      }
      boite = (
        <input
          {...communs}
          type={tel ? 'tel' : 'text'}
          inputMode={tel ? 'tel' : undefined}
          autoComplete={tel ? 'tel' : 'off'}
          placeholder={presentation.placeholder}
          value={texte}
          onChange={(e) => onChange(e.target.value)}
        />
      );
    }
  }

  return (
    <div className={classeChamp(`champ-type-${champ.type}`, placement, colonneTelephone)} style={styleChamp(placement)}>
      <div className="champ-tete">
        <label htmlFor={id} title={presentation.tooltip} className="champ-libelle">
          {presentation.label}
          {champ.obligatoire && ' *'}
        </label>
        <span className="champ-aide-marque" title={presentation.hint} aria-hidden="true">
          ?
        </span>
      </div>
      {boite}
      <p id={idAide} className="champ-aide">
        {presentation.hint}
      </p>
      {erreur && (
        <p id={idErreur} className="champ-erreur">
          {erreur}
        </p>
      )}
    </div>
  );
}
