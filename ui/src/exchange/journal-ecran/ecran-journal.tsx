// Journal screen: the 80 latest audit entries and the chain verification. The
// entries load on entering the screen; the last result stays while the app
// runs (the shell keeps it and hands it back).
import { useEffect, useState } from 'react';
import { LigneMessage } from '../../ui/ligne-message';
import type { BaseLocale } from '../../core/base-locale';
import type { ResultatVerification } from '../../core/journal';
import type { Droits } from '../../core/roles';
import type { EntreeJournal } from '../../core/types-base';
import { MESSAGE_DROIT_AUDIT, lireJournalEcran, verifierJournalEcran } from './lecture-journal';
import { empreinteCourte, horodatageAffiche, texteVerification } from './format';
import './ecran-journal.css';

export interface ProprietesEcranJournal {
  base: BaseLocale;
  droits: Pick<Droits, 'peutVoirAudit'>;
  verification: ResultatVerification | null;
  onVerification: (verification: ResultatVerification) => void;
}

export function EcranJournal({ base, droits, verification: verificationJournal, onVerification }: ProprietesEcranJournal) {
  const [journal, setJournal] = useState<EntreeJournal[]>([]);
  const [enCours, setEnCours] = useState(false);
  const [erreur, setErreur] = useState('');

  const autorise = droits.peutVoirAudit;

  useEffect(() => {
    let actif = true;
    void lireJournalEcran(base, { peutVoirAudit: autorise }).then((entrees) => actif && setJournal(entrees));
    return () => {
      actif = false;
    };
  }, [base, autorise]);

  if (!autorise) {
    return (
      <section className="carte-journal">
        <p className="journal-resultat journal-anomalie" role="alert">
          {MESSAGE_DROIT_AUDIT}
        </p>
      </section>
    );
  }

  const verifier = async () => {
    setEnCours(true);
    const r = await verifierJournalEcran(base, droits);
    setEnCours(false);
    if (r.ok) onVerification(r.verification);
    setErreur(r.ok ? '' : r.message);
  };

  return (
    <section className="carte-journal" aria-labelledby="titre-journal">
      <div className="journal-entete">
        <h1 id="titre-journal">Journal d'audit chaîné (SHA-256)</h1>
        <button type="button" className="bouton bouton-principal" disabled={enCours} aria-busy={enCours} onClick={verifier}>
          Vérifier l'intégrité SHA-256
        </button>
      </div>
      <div aria-live="polite">
        {enCours && <p className="journal-resultat journal-en-cours">Vérification de la chaîne en cours…</p>}
        {!enCours && verificationJournal && (
          <p className={verificationJournal.intact ? 'journal-resultat' : 'journal-resultat journal-anomalie'}>
            {texteVerification(verificationJournal)}
          </p>
        )}
      </div>
      <LigneMessage message={erreur} erreur onFermer={() => setErreur('')} />
      <div className="journal-defilement" tabIndex={0} role="region" aria-label="Entrées récentes du journal">
        <table className="journal-table">
          <thead>
            <tr>
              <th scope="col">Horodatage UTC</th>
              <th scope="col">Utilisateur</th>
              <th scope="col">Action</th>
              <th scope="col">Cible</th>
              <th scope="col">Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {journal.map((e) => (
              <tr key={e.id}>
                <td>{horodatageAffiche(e.horodatage)}</td>
                <td>{e.utilisateur}</td>
                <td>{e.action}</td>
                <td className="journal-cible">{e.cible}</td>
                <td>
                  <code>{empreinteCourte(e.hash_courant)}</code>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
