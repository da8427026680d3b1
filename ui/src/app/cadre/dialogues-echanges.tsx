// The backup dialog and the conflict dialog, over whatever screen is open.
import { DialogueSauvegarde } from '../../exchange/sauvegarde/dialogue-sauvegarde';
import { DialogueConflit } from '../../exchange/conflits/dialogue-conflit';
import { useControleur, useEtat } from '../controleur/contexte';
import {
  executerSauvegarde,
  fermerSauvegarde,
  reporterConflits,
  resoudre,
  sauvegardeOccupee,
  sauvegardeTerminee,
} from '../controleur/etat-echanges';

export function DialoguesEchanges() {
  const c = useControleur();
  const { dialogueSauvegarde, conflits, dialogueConflits, structure } = useEtat();
  return (
    <>
      {dialogueSauvegarde && (
        <DialogueSauvegarde
          mode={dialogueSauvegarde.mode}
          executer={(phrase, progression) => executerSauvegarde(c, phrase, progression)}
          onTermine={(issue) => sauvegardeTerminee(c, issue)}
          onAnnuler={() => fermerSauvegarde(c)}
          onOccupation={(occupee) => sauvegardeOccupee(c, occupee)}
        />
      )}
      {dialogueConflits && conflits.length > 0 && (
        <DialogueConflit
          conflits={conflits}
          devise={structure.devise}
          onResoudre={(conflit, arbitrage) => resoudre(c, conflit, arbitrage)}
          onFermer={() => reporterConflits(c)}
        />
      )}
    </>
  );
}
