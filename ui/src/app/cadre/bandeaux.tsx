// Banners above the header: secondary-device status and training mode.
import { useState } from 'react';
import { libelleRole } from '../../core/roles';
import { Icone } from '../../ui/icone';
import './bandeau-wifi.css';
import { useControleur, useEtat } from '../controleur/contexte';

export function BandeauFormation() {
  const c = useControleur();
  return (
    <div className="bandeau bandeau-formation" role="status">
      <span>Mode formation — Données fictives isolées</span>
      <button type="button" className="bouton bouton-or" onClick={() => c.quitterFormation()}>
        Revenir au mode opérationnel
      </button>
    </div>
  );
}

/**
 * Status of a secondary device: online or offline at a glance (colour, icon
 * and words), the changes waiting to be sent, an immediate sync and the
 * sign-out.
 */
export function BandeauSecondaire({
  enAttente,
  enLigne: enLigneDonne,
  onSynchroniser,
}: {
  enAttente: number;
  /** The session's own flag; the controller's by default. */
  enLigne?: boolean;
  onSynchroniser: () => Promise<void> | void;
}) {
  const c = useControleur();
  const e = useEtat();
  const { compte } = e;
  const enLigne = enLigneDonne ?? e.enLigne;
  const [occupe, setOccupe] = useState(false);
  const nom = String(compte?.nom_complet || compte?.identifiant || '');
  const synchroniser = async () => {
    if (occupe) return;
    setOccupe(true);
    try {
      await onSynchroniser();
    } finally {
      setOccupe(false);
    }
  };
  return (
    <div className={enLigne ? 'bandeau bandeau-wifi' : 'bandeau bandeau-wifi bandeau-hors-ligne'} data-en-ligne={enLigne}>
      <span className="bandeau-wifi-etat" role="status">
        <Icone nom={enLigne ? 'partage' : 'alerte'} taille={18} />
        <strong>{enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}</strong>
        {' · '}
        <span className="bandeau-wifi-compte">
          {nom} ({libelleRole(compte?.role)})
        </span>
        {enAttente > 0 && (
          <>
            {' · '}
            <span className="bandeau-wifi-attente">{enAttente} opération(s) en attente</span>
          </>
        )}
      </span>
      <span className="bandeau-actions">
        <button type="button" className="bouton" onClick={() => void synchroniser()} disabled={occupe} aria-busy={occupe}>
          {occupe ? 'Synchronisation…' : 'Synchroniser'}
        </button>
        <button type="button" className="bouton" onClick={() => c.verrouiller()}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
