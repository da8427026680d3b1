// The passphrase dialog of the backup export and restore. The work itself is
// handed in (`executer`); while it runs the buttons are disabled, so a second
// press can neither write a second file nor start a second restore.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { Dialogue } from '../../ui/dialogue';
import { Avancement } from '../avancement';
import type { Progression, SignalProgression } from '../cadence';
import { texteErreur } from '../resultat-fichier';
import { MESSAGES_SAUVEGARDE, type IssueSauvegarde } from './operations-sauvegarde';
import '../echanges.css';

export type ModeSauvegarde = 'export' | 'restauration';
export type IssueTerminee = Extract<IssueSauvegarde, { fermer: true }>;

export interface ProprietesDialogueSauvegarde {
  mode: ModeSauvegarde;
  /** Export or restore with the typed passphrase (the restore has the file text already). */
  executer: (phrase: string, progression: SignalProgression) => Promise<IssueSauvegarde>;
  /** The action ended: close the dialog and show the message in the settings screen. */
  onTermine: (issue: IssueTerminee) => void;
  /** "Annuler", Escape or a click outside: close, nothing else. */
  onAnnuler: () => void;
  /** Told when the work starts and ends, so the back action leaves the dialog alone meanwhile. */
  onOccupation?: (occupe: boolean) => void;
}

export const MESSAGE_CONFIRMATION_PHRASE =
  'Les deux phrases secrètes ne sont pas identiques\u00a0: saisissez la même deux fois.';

const TEXTES = {
  export: { titre: 'Exporter une sauvegarde chiffrée', bouton: 'Chiffrer et enregistrer' },
  restauration: { titre: 'Restaurer une sauvegarde chiffrée', bouton: 'Déchiffrer et restaurer' },
} as const;

export function DialogueSauvegarde({ mode, executer, onTermine, onAnnuler, onOccupation }: ProprietesDialogueSauvegarde) {
  const id = useId();
  const [phrase, setPhrase] = useState('');
  // An export is typed twice: a passphrase mistyped once would lock the backup for good.
  const [confirmation, setConfirmation] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const [progression, setProgression] = useState<Progression | null>(null);
  // The state update lands after the next paint: a double press in between must still be refused.
  const enCours = useRef(false);
  const champ = useRef<HTMLInputElement>(null);
  const champConfirmation = useRef<HTMLInputElement>(null);

  // The dialog held the focus while it worked: after a refusal the keyboard is
  // back in the field, its text selected, ready to be typed again.
  useEffect(() => {
    if (!erreur || occupe || erreur === MESSAGE_CONFIRMATION_PHRASE) return;
    champ.current?.focus();
    champ.current?.select();
  }, [erreur, occupe]);

  const valider = async (e: FormEvent) => {
    e.preventDefault();
    if (enCours.current) return;
    if (mode === 'export' && phrase !== confirmation) {
      setErreur(MESSAGE_CONFIRMATION_PHRASE);
      champConfirmation.current?.focus();
      return;
    }
    enCours.current = true;
    setOccupe(true);
    setErreur('');
    onOccupation?.(true);
    let issue: IssueSauvegarde;
    try {
      issue = await executer(phrase, setProgression);
    } catch (err) {
      issue = {
        fermer: false,
        erreur: mode === 'export' ? texteErreur(err) || MESSAGES_SAUVEGARDE.echecExport : MESSAGES_SAUVEGARDE.restaurationInvalide,
      };
    }
    enCours.current = false;
    setOccupe(false);
    setProgression(null);
    onOccupation?.(false);
    if (issue.fermer) {
      setPhrase('');
      setConfirmation('');
      onTermine(issue);
    } else {
      setErreur(issue.erreur);
    }
  };

  const { titre, bouton } = TEXTES[mode];
  return (
    <Dialogue
      nomAccessible="Sauvegarde chiffrée AES-256-GCM"
      titre={titre}
      onFermer={onAnnuler}
      occupe={occupe}
      className="dialogue-sauvegarde"
    >
      <form onSubmit={valider} noValidate>
        <p className="sauvegarde-note">
          Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.
        </p>
        <div className="sauvegarde-champ">
          <label htmlFor={`${id}-phrase`}>Phrase secrète *</label>
          <input
            ref={champ}
            id={`${id}-phrase`}
            type="password"
            value={phrase}
            placeholder="6 caractères minimum"
            autoComplete="off"
            spellCheck={false}
            readOnly={occupe}
            aria-invalid={erreur ? true : undefined}
            aria-describedby={`${id}-erreur`}
            onChange={(e) => {
              setPhrase(e.target.value);
              setErreur('');
            }}
          />
        </div>
        {mode === 'export' && (
          <div className="sauvegarde-champ">
            <label htmlFor={`${id}-confirmation`}>Confirmer la phrase secrète *</label>
            <input
              ref={champConfirmation}
              id={`${id}-confirmation`}
              type="password"
              value={confirmation}
              autoComplete="off"
              spellCheck={false}
              readOnly={occupe}
              aria-invalid={erreur === MESSAGE_CONFIRMATION_PHRASE ? true : undefined}
              aria-describedby={`${id}-erreur`}
              onChange={(e) => {
                setConfirmation(e.target.value);
                setErreur('');
              }}
            />
          </div>
        )}
        <p id={`${id}-erreur`} className="echange-erreur" role="alert">
          {erreur}
        </p>
        <Avancement progression={occupe ? (progression ?? { etape: 'Préparation…' }) : null} />
        <div className="dialogue-actions">
          <button type="button" className="bouton" disabled={occupe} onClick={onAnnuler}>
            Annuler
          </button>
          <button type="submit" className="bouton bouton-principal" disabled={occupe} aria-busy={occupe || undefined}>
            {bouton}
          </button>
        </div>
      </form>
    </Dialogue>
  );
}
