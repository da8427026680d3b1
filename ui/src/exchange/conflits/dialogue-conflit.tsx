// The conflict dialog: the first pending conflict, the fields merged without
// asking, and a choice per field that both sides changed. Rendered by the
// shell over any screen while it is open; closing it keeps the conflicts.
import { useEffect, useId, useRef, useState, type MouseEvent } from 'react';
import { Dialogue } from '../../ui/dialogue';
import { Icone } from '../../ui/icone';
import { cleConflit, type Arbitrage, type Conflit, type Cote, type ResultatResolution } from './conflit';
import {
  badgeSource,
  libelleFicheConflit,
  lignesComparaison,
  nomModuleDeTable,
  nomsCotes,
  texteAbandon,
  texteFusion,
  titreConflits,
  valeurInsecable,
  versionsCotes,
} from './comparaison';
import '../echanges.css';

export interface ProprietesDialogueConflit {
  conflits: readonly Conflit[];
  /** The organisation's currency, for amounts. */
  devise: string;
  /** Settles the shown conflict; the caller removes it from the list when the result is ok. */
  onResoudre: (conflit: Conflit, arbitrage: Arbitrage) => Promise<ResultatResolution | void>;
  /** "Reporter": the dialog closes, the conflicts stay kept. */
  onFermer: () => void;
}

const MESSAGE_ECHEC = 'Le résultat n’a pas pu être enregistré.';

/** What the user did on one conflict: it starts afresh on the next one. */
interface Saisie {
  cle: string;
  choix: Record<string, Cote>;
  echec: string;
  confirmation: boolean;
}

const classeValeur = (texte: string) => (valeurInsecable(texte) ? 'conflit-valeur conflit-valeur-insecable' : 'conflit-valeur');

export function DialogueConflit({ conflits, devise, onResoudre, onFermer }: ProprietesDialogueConflit) {
  const id = useId();
  const conflit = conflits[0];
  const cle = conflit ? cleConflit(conflit) : '';
  const [occupe, setOccupe] = useState(false);
  const [saisieBrute, setSaisie] = useState<Saisie>({ cle, choix: {}, echec: '', confirmation: false });
  const saisie: Saisie = saisieBrute.cle === cle ? saisieBrute : { cle, choix: {}, echec: '', confirmation: false };
  const modifier = (partiel: Partial<Saisie>) => setSaisie((s) => ({ ...(s.cle === cle ? s : saisie), ...partiel }));
  const enCours = useRef(false);
  const principal = useRef<HTMLButtonElement>(null);
  const zone = useRef<HTMLDivElement>(null);

  // A new conflict in front: the keyboard goes to its first choice (or the
  // main button), the sheet stays scrolled to its title. After a choice the
  // next conflict arrives while the controls are still disabled, so this
  // waits until they are not.
  const focalise = useRef<string | undefined>(undefined);
  useEffect(() => {
    if (occupe || !cle || focalise.current === cle) return;
    focalise.current = cle;
    const cible = zone.current?.querySelector<HTMLInputElement>('input[type="radio"]') ?? principal.current;
    cible?.focus({ preventScroll: true });
  }, [cle, occupe]);

  if (!conflit) return null;

  const lignes = lignesComparaison(conflit, devise);
  const fusions = lignes.filter((l) => l.etat !== 'a-choisir');
  const aChoisir = lignes.filter((l) => l.etat === 'a-choisir');
  const noms = nomsCotes(conflit);
  const versions = versionsCotes(conflit);

  const resoudre = async (arbitrage: Arbitrage) => {
    if (enCours.current) return;
    enCours.current = true;
    setOccupe(true);
    modifier({ echec: '', confirmation: false });
    try {
      const r = await onResoudre(conflit, arbitrage);
      if (r && !r.ok) modifier({ echec: r.message || MESSAGE_ECHEC });
    } catch {
      modifier({ echec: MESSAGE_ECHEC });
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  };

  const valider = () => {
    const manquants = aChoisir.filter((l) => !saisie.choix[l.cle]);
    if (manquants.length > 0) {
      modifier({ echec: `Choisissez une valeur pour\u00a0: ${manquants.map((l) => l.libelle).join(', ')}.` });
      document.getElementById(`${id}-${manquants[0].cle}-local`)?.focus();
      return;
    }
    void resoudre({ type: 'champs', choix: saisie.choix });
  };

  const toutChoisir = (cote: Cote) =>
    modifier({ echec: '', choix: Object.fromEntries(aChoisir.map((l) => [l.cle, cote])) });

  // A click beside the sheet does not close it: the choices under way would go.
  const gardeFond = (e: MouseEvent<HTMLDivElement>) => {
    if ((e.target as HTMLElement).classList.contains('dialogue-fond')) e.stopPropagation();
  };
  return (
    <div className="conflit-couche" onMouseDownCapture={gardeFond}>
      <Dialogue nomAccessible="Résolution de conflit de synchronisation" onFermer={onFermer} occupe={occupe} className="dialogue-conflit">
        <div className="conflit-entete">
          <h2 className="dialogue-titre" id={`${id}-titre`}>
            {titreConflits(conflits.length)}
          </h2>
          <button type="button" className="bouton bouton-discret" disabled={occupe} onClick={onFermer}>
            <Icone nom="fermer" taille={18} />
            Reporter
          </button>
        </div>
        <p className="conflit-fiche">{libelleFicheConflit(conflit)}</p>
        <p className="conflit-meta">
          <span>Module&nbsp;: {nomModuleDeTable(conflit.table)}</span>
          <span className="badge-conflit">{badgeSource(conflit)}</span>
        </p>
        <p className="conflit-texte">
          Cette fiche a été modifiée en parallèle sur deux appareils. Pour chaque champ qui diffère, choisissez la valeur à
          conserver&nbsp;: aucune donnée n’est écrasée silencieusement.
        </p>
        <dl className="conflit-versions">
          <div>
            <dt>{noms.local}</dt>
            <dd>version {versions.local}</dd>
          </div>
          <div>
            <dt>{noms.distant}</dt>
            <dd>version {versions.distant}</dd>
          </div>
        </dl>
        <div ref={zone} className="conflit-champs" role="region" aria-labelledby={`${id}-titre`} tabIndex={0}>
          {fusions.length > 0 && (
            <ul className="conflit-fusions">
              {fusions.map((l) => {
                const valeur = l.etat === 'fusionne-local' ? l.local : l.distant;
                return (
                  <li key={l.cle}>
                    {texteFusion(conflit, l)} — <span className={classeValeur(valeur)}>{valeur}</span>
                  </li>
                );
              })}
            </ul>
          )}
          {lignes.length === 0 && <p className="conflit-texte">Les deux versions ont les mêmes valeurs.</p>}
          {aChoisir.length > 1 && (
            <div className="conflit-rapide">
              <button type="button" className="bouton" disabled={occupe} onClick={() => toutChoisir('local')}>
                Tout garder
              </button>
              <button type="button" className="bouton" disabled={occupe} onClick={() => toutChoisir('distant')}>
                Tout prendre
              </button>
            </div>
          )}
          {aChoisir.map((l) => (
            <fieldset key={l.cle} className="conflit-champ" disabled={occupe}>
              <legend>{l.libelle}</legend>
              {(['local', 'distant'] as const).map((cote) => (
                <label key={cote} className="conflit-option" htmlFor={`${id}-${l.cle}-${cote}`}>
                  <input
                    id={`${id}-${l.cle}-${cote}`}
                    type="radio"
                    name={`${id}-${l.cle}`}
                    checked={saisie.choix[l.cle] === cote}
                    onChange={() => modifier({ echec: '', choix: { ...saisie.choix, [l.cle]: cote } })}
                  />
                  <span className="conflit-option-texte">
                    <span className="conflit-option-cote">{noms[cote]}</span>
                    <span className={classeValeur(l[cote])}>{l[cote]}</span>
                  </span>
                </label>
              ))}
            </fieldset>
          ))}
        </div>
        <p className="echange-erreur" role="alert">
          {saisie.echec}
        </p>
        <div className="dialogue-actions">
          <button
            type="button"
            className="bouton bouton-discret conflit-abandon"
            disabled={occupe}
            onClick={() => modifier({ confirmation: true })}
          >
            Abandonner ma modification
          </button>
          <button
            ref={principal}
            type="button"
            className="bouton bouton-principal"
            disabled={occupe}
            aria-busy={occupe || undefined}
            onClick={valider}
          >
            <Icone nom="check" taille={18} />
            Enregistrer le résultat
          </button>
        </div>
      </Dialogue>
      {saisie.confirmation && (
        <Dialogue
          nomAccessible="Abandonner ma modification"
          titre={'Abandonner ma modification\u00a0?'}
          onFermer={() => modifier({ confirmation: false })}
          actions={
            <>
              <button type="button" className="bouton" onClick={() => modifier({ confirmation: false })}>
                Annuler
              </button>
              <button type="button" className="bouton bouton-danger" onClick={() => void resoudre({ type: 'abandon' })}>
                Abandonner ma modification
              </button>
            </>
          }
        >
          <p>{texteAbandon(conflit)}</p>
        </Dialogue>
      )}
    </div>
  );
}
