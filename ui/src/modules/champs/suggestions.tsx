// A text field that offers values from another module while typing (an
// accessible combobox): arrows move through the list, Enter or a click takes
// a value, Escape closes it. Free text stays allowed.
import { useId, useMemo, useState, type InputHTMLAttributes } from 'react';
import './suggestions.css';

export interface Suggestion {
  valeur: string;
  /** Shown beside the value to tell two clients apart (telephone, profile). */
  detail?: string;
}

/** Suggestions shown at most at once. */
const MAXIMUM = 8;

const plier = (t: string) => t.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase('fr').replace(/\s+/g, ' ').trim();

/** The suggestions containing what was typed, accents and case ignored; the value typed exactly is not offered again. */
export function filtrerSuggestions(toutes: readonly Suggestion[], saisie: string): Suggestion[] {
  const cle = plier(saisie);
  if (!cle) return [];
  const trouvees: Suggestion[] = [];
  for (const s of toutes) {
    const v = plier(s.valeur);
    if (v === cle) return [];
    if (v.includes(cle)) trouvees.push(s);
    if (trouvees.length === MAXIMUM) break;
  }
  return trouvees;
}

type Communs = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange'> & { id: string };

export function SaisieSuggestions({
  communs, valeur, suggestions, placeholder, onChange,
}: {
  communs: Communs;
  valeur: string;
  suggestions: readonly Suggestion[];
  placeholder?: string;
  onChange: (v: string) => void;
}) {
  const idListe = useId();
  const [ouverte, setOuverte] = useState(false);
  const [active, setActive] = useState(-1);
  const liste = useMemo(() => (ouverte ? filtrerSuggestions(suggestions, valeur) : []), [ouverte, suggestions, valeur]);
  const visible = liste.length > 0;

  const choisir = (s: Suggestion) => {
    onChange(s.valeur);
    setOuverte(false);
    setActive(-1);
  };

  return (
    <div className="suggestions-champ">
      <input
        {...communs}
        type="text"
        role="combobox"
        autoComplete="off"
        aria-autocomplete="list"
        aria-expanded={visible}
        aria-controls={idListe}
        aria-activedescendant={visible && active >= 0 ? `${idListe}-${active}` : undefined}
        placeholder={placeholder}
        value={valeur}
        onChange={(e) => {
          onChange(e.target.value);
          setOuverte(true);
          setActive(-1);
        }}
        onBlur={() => setOuverte(false)}
        onKeyDown={(e) => {
          if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
            e.preventDefault();
            if (!visible) return setOuverte(true);
            const pas = e.key === 'ArrowDown' ? 1 : -1;
            setActive((a) => (a + pas + liste.length) % liste.length);
          } else if (e.key === 'Enter' && visible && active >= 0) {
            e.preventDefault();
            choisir(liste[active]);
          } else if (e.key === 'Escape' && visible) {
            // Closes the list only: the screen's own Escape handling is not reached.
            e.preventDefault();
            e.stopPropagation();
            setOuverte(false);
          }
        }}
      />
      <ul id={idListe} role="listbox" aria-label="Suggestions" className="suggestions-liste" hidden={!visible}>
        {liste.map((s, i) => (
          <li
            key={`${s.valeur}-${i}`}
            id={`${idListe}-${i}`}
            role="option"
            aria-selected={i === active}
            // Keeps the focus in the field so that blur does not close the list before the click.
            onMouseDown={(e) => e.preventDefault()}
            onClick={() => choisir(s)}
          >
            {s.valeur}
            {s.detail && <span className="suggestions-detail">{s.detail}</span>}
          </li>
        ))}
      </ul>
    </div>
  );
}
