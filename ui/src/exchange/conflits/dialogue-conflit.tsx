// The conflict dialog: the first pending conflict, field by field, and the
// choice of the version to keep. Rendered by the shell over any screen while
// the pending list is not empty.
import { useEffect, useId, useRef, useState, type MouseEvent } from 'react';
import { Dialogue } from '../../ui/dialogue';
import { Icone } from '../../ui/icone';
import type { ChoixConflit, Conflit, ResultatResolution } from './conflit';
import { badgeSource, enteteDistante, enteteLocale, lignesComparaison, nomModuleDeTable, titreConflits } from './comparaison';
import '../echanges.css';

export interface ProprietesDialogueConflit {
  conflits: readonly Conflit[];
  /** Settles the shown conflict; the caller removes it from the list when the result is ok. */
  onResoudre: (conflit: Conflit, choix: ChoixConflit) => Promise<ResultatResolution | void>;
  /** "Reporter": empties the pending list, writes nothing. */
  onFermer: () => void;
}

const MESSAGE_ECHEC = "La version choisie n’a pas pu être enregistrée.";

export function DialogueConflit({ conflits, onResoudre, onFermer }: ProprietesDialogueConflit) {
  const id = useId();
  const conflit = conflits[0];
  const [occupe, setOccupe] = useState(false);
  // An error belongs to the conflict it was met on: the next one starts clean.
  const [echec, setEchec] = useState<{ conflit: Conflit; message: string } | null>(null);
  const enCours = useRef(false);
  const principal = useRef<HTMLButtonElement>(null);

  // A new conflict in front: the keyboard goes to the main choice, the sheet
  // stays scrolled to its title. After a choice the next conflict arrives
  // while the buttons are still disabled, so this waits until they are not.
  const focalise = useRef<Conflit | undefined>(undefined);
  useEffect(() => {
    if (occupe || focalise.current === conflit) return;
    focalise.current = conflit;
    principal.current?.focus({ preventScroll: true });
  }, [conflit, occupe]);

  if (!conflit) return null;

  const resoudre = async (choix: ChoixConflit) => {
    if (enCours.current) return;
    enCours.current = true;
    setOccupe(true);
    setEchec(null);
    try {
      const r = await onResoudre(conflit, choix);
      if (r && !r.ok) setEchec({ conflit, message: r.message || MESSAGE_ECHEC });
    } catch {
      setEchec({ conflit, message: MESSAGE_ECHEC });
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  };

  const lignes = lignesComparaison(conflit);
  // A click beside the sheet must not postpone: a Wi-Fi conflict exists only in
  // the list, so emptying it by a stray click would lose the change for good.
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
        <p className="conflit-meta">
          <span>
            Module : {nomModuleDeTable(conflit.table)} · Fiche <code>{conflit.id.slice(0, 12)}</code>
          </span>
          <span className="badge-conflit">{badgeSource(conflit.source)}</span>
        </p>
        <p className="conflit-texte">
          Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à
          conserver : aucune donnée n'est écrasée silencieusement.
        </p>
        <div className="conflit-defilement" role="region" aria-labelledby={`${id}-titre`} tabIndex={0}>
          <table className="conflit-table">
          <colgroup>
            <col className="conflit-col-champ" />
            <col />
            <col />
          </colgroup>
            <thead>
              <tr>
                <th scope="col">Champ</th>
                <th scope="col">{enteteLocale(conflit)}</th>
                <th scope="col">{enteteDistante(conflit)}</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) => (
                <tr key={l.cle} className={l.differe ? 'conflit-different' : undefined}>
                  <th scope="row">
                    {l.libelle}
                    {l.differe && <span className="visuellement-cache"> (différent)</span>}
                  </th>
                  <td>{l.local}</td>
                  <td>{l.distant}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <p className="echange-erreur" role="alert">
          {echec?.conflit === conflit ? echec.message : ''}
        </p>
        <div className="dialogue-actions">
          <button type="button" className="bouton" disabled={occupe} onClick={() => void resoudre('distant')}>
            <Icone nom="importer" taille={18} />
            Prendre la version distante
          </button>
          <button
            ref={principal}
            type="button"
            className="bouton bouton-principal"
            disabled={occupe}
            aria-busy={occupe || undefined}
            onClick={() => void resoudre('local')}
          >
            <Icone nom="check" taille={18} />
            Garder ma version locale
          </button>
        </div>
      </Dialogue>
    </div>
  );
}
