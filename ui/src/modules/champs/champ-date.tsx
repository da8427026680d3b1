// Date field: typed with an automatic JJ/MM/AAAA mask, or picked in a calendar.
import { type KeyboardEvent, useEffect, useId, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { Icone } from '../../ui/icone';
import {
  ANNEE_MAX_CALENDRIER, ANNEE_MIN_CALENDRIER, JOURS_SEMAINE, MESSAGE_DATE_OBLIGATOIRE, MOIS_CALENDRIER,
  borneAnneeCalendrier, dateDuJour, decalagePremierJour, formerDate, isoVersDate, joursDansMois, masquerDate,
  positionApresMasque, segmentDate, validerDate, validerDateSaisie,
} from './dates';
import type { ColonneTelephone, PlacementChamp } from './disposition';
import './champs.css';

export interface ProprietesChampDate {
  cle: string;
  /** The input's id, unique on the page (the key alone can clash). */
  id: string;
  label: string;
  tooltip?: string;
  valeur: string;
  obligatoire: boolean;
  erreurExterne?: string;
  placement?: PlacementChamp;
  colonneTelephone?: ColonneTelephone;
  onChange: (texte: string) => void;
}

const ANNEES = Array.from({ length: ANNEE_MAX_CALENDRIER - ANNEE_MIN_CALENDRIER + 1 }, (_, i) => ANNEE_MIN_CALENDRIER + i);

export function styleChamp(placement?: PlacementChamp): CSSProperties | undefined {
  return placement ? ({ '--pct': `${placement.pourcentage}%` } as CSSProperties) : undefined;
}

export function classeChamp(base: string, placement?: PlacementChamp, colonne?: ColonneTelephone): string {
  let c = `champ ${base}`;
  if (placement?.profil === 'compact') c += ' champ-compact';
  if (colonne === 'half') c += ' champ-demi';
  return c;
}

export function ChampDate({
  cle, id, label, tooltip, valeur, obligatoire, erreurExterne, placement, colonneTelephone, onChange,
}: ProprietesChampDate) {
  const [erreur, setErreur] = useState('');
  const [ouvert, setOuvert] = useState(false);
  const [mois, setMois] = useState(1);
  const [annee, setAnnee] = useState(2026);
  const zone = useRef<HTMLDivElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const systeme = useRef<HTMLInputElement>(null);
  const dernierToucher = useRef(0);
  const idCal = useId();
  const idErreur = `${id}-erreur`;
  const caretVoulu = useRef<number | null>(null);

  // The masked value comes back through the form: put the caret back where
  // the user is typing instead of at the end, where React leaves it.
  useLayoutEffect(() => {
    const el = saisie.current;
    if (caretVoulu.current === null || !el || document.activeElement !== el) return;
    const p = Math.min(caretVoulu.current, el.value.length);
    caretVoulu.current = null;
    el.setSelectionRange(p, p);
  });

  const fermer = () => setOuvert(false);

  useEffect(() => {
    if (!ouvert) return;
    const dehors = (e: MouseEvent) => {
      if (zone.current && !zone.current.contains(e.target as Node)) setOuvert(false);
    };
    // Back closes the calendar and nothing else: the controller stops there.
    const retour = (e: Event) => {
      e.preventDefault();
      setOuvert(false);
    };
    document.addEventListener('mousedown', dehors);
    window.addEventListener('korvel-back-cal', retour);
    return () => {
      document.removeEventListener('mousedown', dehors);
      window.removeEventListener('korvel-back-cal', retour);
    };
  }, [ouvert]);

  // Opening moves focus into the calendar, on the chosen day (else today's or
  // the 1st), so that arrows and Escape work straight away.
  const grille = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!ouvert) return;
    const g = grille.current;
    const jour = g?.querySelector<HTMLButtonElement>('.calendrier-jour-choisi') ?? g?.querySelector<HTMLButtonElement>('.calendrier-jour');
    jour?.focus();
  }, [ouvert]);

  const deplacerDansGrille = (e: KeyboardEvent<HTMLDivElement>) => {
    const pas = ({ ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 } as Record<string, number>)[e.key];
    if (!pas || !grille.current) return;
    const jours = [...grille.current.querySelectorAll<HTMLButtonElement>('.calendrier-jour')];
    const i = jours.indexOf(document.activeElement as HTMLButtonElement);
    if (i < 0) return;
    e.preventDefault();
    jours[Math.max(0, Math.min(jours.length - 1, i + pas))].focus();
  };

  const ecrire = (texte: string) => {
    onChange(texte);
    setErreur(validerDate(texte).erreur ?? '');
  };

  const basculer = () => {
    if (ouvert) return fermer();
    const v = validerDate(valeur);
    const ref = v.valide ? valeur : dateDuJour();
    setMois(Number(ref.slice(3, 5)));
    setAnnee(borneAnneeCalendrier(Number(ref.slice(6, 10))));
    setOuvert(true);
  };

  const selectionnerSegment = () => {
    const el = saisie.current;
    if (!el) return;
    const [debut, fin] = segmentDate(el.selectionStart ?? 0);
    el.setSelectionRange(debut, Math.min(fin, el.value.length));
  };

  const valide = validerDate(valeur);
  const jourChoisi =
    valide.valide && Number(valeur.slice(3, 5)) === mois && Number(valeur.slice(6, 10)) === annee ? Number(valeur.slice(0, 2)) : 0;
  const decalage = decalagePremierJour(annee, mois);
  const nbJours = joursDansMois(annee, mois);
  const message = erreur || erreurExterne || '';

  return (
    <div className={classeChamp('champ-date', placement, colonneTelephone)} style={styleChamp(placement)} ref={zone}>
      <label htmlFor={id} title={tooltip} className="champ-libelle">
        {label}
        {obligatoire && ' *'}
      </label>
      <div className="champ-date-ligne">
        <input
          ref={saisie}
          id={id}
          name={cle}
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder="JJ/MM/AAAA"
          className="champ-boite"
          value={valeur}
          aria-invalid={message ? true : undefined}
          aria-describedby={message ? idErreur : undefined}
          onChange={(e) => {
            const masque = masquerDate(e.target.value);
            caretVoulu.current = positionApresMasque(e.target.value, e.target.selectionStart ?? e.target.value.length, masque);
            onChange(masque);
            setErreur(validerDateSaisie(masque, obligatoire).erreur ?? '');
          }}
          onBlur={(e) => {
            const t = e.target.value.trim();
            if (t === '') setErreur(obligatoire ? MESSAGE_DATE_OBLIGATOIRE : '');
            else setErreur(validerDate(t).erreur ?? '');
          }}
          onDoubleClick={selectionnerSegment}
          onTouchEnd={() => {
            const maintenant = Date.now();
            if (maintenant - dernierToucher.current <= 320) {
              // Let the caret land first, then select around it.
              setTimeout(selectionnerSegment, 0);
              dernierToucher.current = 0;
            } else dernierToucher.current = maintenant;
          }}
        />
        <button
          type="button"
          className="bouton champ-date-bouton"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${label}`}
          aria-expanded={ouvert}
          aria-controls={ouvert ? idCal : undefined}
          onClick={basculer}
        >
          <Icone nom="calendrier" taille={18} />
        </button>
      </div>
      {ouvert && (
        <div
          id={idCal}
          className="calendrier"
          role="dialog"
          aria-label={`Calendrier ${label}`}
          onKeyDown={(e) => {
            if (e.key === 'Escape') {
              e.stopPropagation();
              e.preventDefault();
              fermer();
              saisie.current?.focus();
            }
          }}
        >
          <div className="calendrier-entete">
            <button type="button" className="bouton" title="Reculer de 10 ans" onClick={() => setAnnee((a) => Math.max(ANNEE_MIN_CALENDRIER, a - 10))}>
              -10a
            </button>
            <select aria-label="Mois" value={mois} onChange={(e) => setMois(Number(e.target.value))}>
              {MOIS_CALENDRIER.map((m, i) => (
                <option key={m} value={i + 1}>
                  {m}
                </option>
              ))}
            </select>
            <select aria-label="Année" value={annee} onChange={(e) => setAnnee(Number(e.target.value))}>
              {ANNEES.map((a) => (
                <option key={a} value={a}>
                  {a}
                </option>
              ))}
            </select>
            <button type="button" className="bouton" title="Avancer de 10 ans" onClick={() => setAnnee((a) => Math.min(ANNEE_MAX_CALENDRIER, a + 10))}>
              +10a
            </button>
          </div>
          {/* Each day button carries its full date; the weekday letters are for the eye only. */}
          <div
            ref={grille}
            className="calendrier-grille"
            role="group"
            aria-label={`${MOIS_CALENDRIER[mois - 1]} ${annee}`}
            onKeyDown={deplacerDansGrille}
          >
            {JOURS_SEMAINE.map((j) => (
              <span key={j} className="calendrier-jour-semaine" aria-hidden="true">
                {j}
              </span>
            ))}
            {Array.from({ length: decalage }, (_, i) => (
              <span key={`v${i}`} aria-hidden="true" />
            ))}
            {Array.from({ length: nbJours }, (_, i) => i + 1).map((jour) => (
              <button
                key={jour}
                type="button"
                className={jour === jourChoisi ? 'calendrier-jour calendrier-jour-choisi' : 'calendrier-jour'}
                aria-pressed={jour === jourChoisi}
                aria-label={`${jour} ${MOIS_CALENDRIER[mois - 1]} ${annee}`}
                onClick={() => {
                  ecrire(formerDate(jour, mois, annee));
                  fermer();
                }}
              >
                {jour}
              </button>
            ))}
          </div>
          <div className="calendrier-pied">
            <button
              type="button"
              className="bouton"
              onClick={() => {
                onChange(dateDuJour());
                setErreur('');
                fermer();
              }}
            >
              Aujourd'hui
            </button>
            <button
              type="button"
              className="bouton"
              title="Sélecteur système"
              onClick={() => {
                const el = systeme.current;
                if (!el) return;
                el.value = valide.iso ?? '';
                try {
                  if (typeof el.showPicker === 'function') el.showPicker();
                  else el.click();
                } catch {
                  el.click();
                }
              }}
            >
              Système
            </button>
            <button type="button" className="bouton" onClick={fermer}>
              Fermer
            </button>
          </div>
          <input
            ref={systeme}
            type="date"
            className="calendrier-systeme"
            tabIndex={-1}
            aria-hidden="true"
            onChange={(e) => {
              if (!e.target.value) return;
              ecrire(isoVersDate(e.target.value));
              fermer();
            }}
          />
        </div>
      )}
      {message && (
        <p id={idErreur} className="champ-erreur">
          {message}
        </p>
      )}
    </div>
  );
}
