// The offer shown in the orders list after a deposit was received.
import { formaterMontantEcran } from '../../core/montants';
import { TEXTE_OFFRE, type OffreEncaissement } from './offre-encaissement';
import './liens.css';

export function BandeauEncaissement({
  offre, devise, onAccepter, onIgnorer,
}: {
  offre: OffreEncaissement;
  devise: string;
  onAccepter: () => void;
  onIgnorer: () => void;
}) {
  const pour = [offre.numero && `commande ${offre.numero}`, offre.cliente].filter(Boolean).join(', ');
  return (
    <div className="bandeau-encaissement" role="group" aria-label="Encaissement de l’acompte">
      <p>
        Acompte reçu&nbsp;: <strong>{formaterMontantEcran(offre.montant, devise)}</strong>
        {pour && ` (${pour})`}
        {offre.mode && ` · ${offre.mode}`}
      </p>
      <div className="bandeau-encaissement-actions">
        <button type="button" className="bouton bouton-principal" onClick={onAccepter}>
          {TEXTE_OFFRE}
        </button>
        <button type="button" className="bouton bouton-discret" onClick={onIgnorer}>
          Non merci
        </button>
      </div>
    </div>
  );
}
