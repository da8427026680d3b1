// Banners above the header: secondary-device status and training mode.
import { libelleRole } from '../../core/roles';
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

/** Status of a secondary device; the queue and the refresh arrive with the LAN client. */
export function BandeauSecondaire({ enAttente, onSynchroniser }: { enAttente: number; onSynchroniser: () => void }) {
  const c = useControleur();
  const { enLigne, compte } = useEtat();
  const nom = String(compte?.nom_complet ?? compte?.identifiant ?? '');
  return (
    <div className="bandeau" style={{ background: enLigne ? '#1D3F91' : '#B45309' }} role="status">
      <span>
        {enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}
        {' · '}
        {nom} ({libelleRole(compte?.role)})
        {enAttente > 0 && ` · ${enAttente} opération(s) en attente`}
      </span>
      <span className="bandeau-actions">
        <button type="button" className="bouton" onClick={onSynchroniser}>
          Synchroniser
        </button>
        <button type="button" className="bouton" onClick={() => c.verrouiller()}>
          Déconnexion
        </button>
      </span>
    </div>
  );
}
