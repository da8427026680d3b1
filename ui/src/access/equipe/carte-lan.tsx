// The LAN sharing card at the top of the team screen: the server's state, the
// switch, the screen's message line and, while sharing is on, the devices
// connected with a button to cut each one off.
import { useId, useRef, useState, type ReactNode } from 'react';
import { libelleRole } from '../../core/roles';
import type { SessionLan } from '../../core/session-lan';
import { Icone } from '../../ui/icone';
import './carte-lan.css';

export interface StatutAffiche {
  actif: boolean;
  url_base: string;
  sessions: readonly unknown[];
}

export interface ProprietesCarteLan {
  statut: StatutAffiche;
  ligneMessage: ReactNode;
  onBasculer: () => Promise<void>;
  onRevoquer: (session: SessionLan) => Promise<void>;
}

export const TEXTES_LAN = {
  titre: 'Partage Wi-Fi local multi-appareils',
  intro:
    'Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur navigateur ou QR Code sur le même réseau Wi-Fi.',
  arrete: 'Serveur Wi-Fi arrêté',
  activer: 'Activer le partage Wi-Fi local',
  arreter: 'Arrêter le partage Wi-Fi',
  aucun:
    "Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d'invitation (15 min).",
  revoquer: 'Révoquer cet appareil',
} as const;

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

function lireSession(v: unknown): SessionLan | null {
  if (typeof v !== 'object' || v === null) return null;
  const s = v as Record<string, unknown>;
  if (typeof s.token !== 'string' || !s.token) return null;
  return {
    token: s.token,
    identifiant: texte(s.identifiant),
    nom_complet: texte(s.nom_complet),
    role: texte(s.role),
    device_label: texte(s.device_label),
    derniere_activite_ms: typeof s.derniere_activite_ms === 'number' ? s.derniere_activite_ms : NaN,
  };
}

/** Local time HH:MM:SS, French format; "—" when the server gave no time. */
export function heureActivite(ms: number): string {
  if (!Number.isFinite(ms)) return '—';
  return new Date(ms).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit', second: '2-digit' });
}

export function CarteLan({ statut, ligneMessage, onBasculer, onRevoquer }: ProprietesCarteLan) {
  const id = useId();
  const [bascule, setBascule] = useState(false);
  const [revocation, setRevocation] = useState<string | null>(null);
  // Read synchronously: a double click must not start a second switch.
  const occupe = useRef(false);
  const sessions = statut.sessions.map(lireSession).filter((s): s is SessionLan => s !== null);

  const basculer = async () => {
    if (occupe.current) return;
    occupe.current = true;
    setBascule(true);
    try {
      await onBasculer();
    } finally {
      occupe.current = false;
      setBascule(false);
    }
  };

  const revoquer = async (s: SessionLan) => {
    if (occupe.current) return;
    occupe.current = true;
    setRevocation(s.token);
    try {
      await onRevoquer(s);
    } finally {
      occupe.current = false;
      setRevocation(null);
    }
  };

  return (
    <section className="equipe-carte carte-lan" aria-labelledby={`${id}-titre`} aria-busy={bascule}>
      <div className="carte-lan-entete">
        <div className="carte-lan-texte">
          <h2 id={`${id}-titre`}>{TEXTES_LAN.titre}</h2>
          <p className="carte-lan-intro">{TEXTES_LAN.intro}</p>
        </div>
        <div className="carte-lan-commande">
          <span
            className={`equipe-badge ${statut.actif ? 'equipe-badge-vert' : 'equipe-badge-gris'} carte-lan-badge`}
            data-testid="etat-partage-lan"
          >
            {statut.actif ? `Actif · ${statut.url_base}` : TEXTES_LAN.arrete}
          </span>
          {/* One button for both states: the focus stays on it when it turns. */}
          <button
            type="button"
            className={statut.actif ? 'bouton bouton-danger' : 'bouton bouton-principal'}
            aria-disabled={bascule}
            onClick={() => void basculer()}
          >
            <Icone nom="equipe" taille={18} />
            {statut.actif ? TEXTES_LAN.arreter : TEXTES_LAN.activer}
          </button>
        </div>
      </div>
      {ligneMessage}
      {statut.actif && (
        <div className="carte-lan-appareils">
          <h3 id={`${id}-appareils`}>Appareils secondaires connectés ({sessions.length})</h3>
          {sessions.length === 0 ? (
            <p className="carte-lan-intro">{TEXTES_LAN.aucun}</p>
          ) : (
            <div className="equipe-table-zone">
              <table className="equipe-table carte-lan-table" aria-labelledby={`${id}-appareils`}>
                <thead>
                  <tr>
                    <th scope="col">Collaborateur</th>
                    <th scope="col">Rôle</th>
                    <th scope="col">Appareil</th>
                    <th scope="col" className="carte-lan-centre">
                      Dernière activité
                    </th>
                    <th scope="col" className="carte-lan-centre">
                      Action
                    </th>
                  </tr>
                </thead>
                <tbody>
                  {sessions.map((s) => (
                    <tr key={s.token}>
                      <th scope="row" data-titre="Collaborateur">
                        {s.nom_complet} ({s.identifiant})
                      </th>
                      <td data-titre="Rôle">{libelleRole(s.role)}</td>
                      <td data-titre="Appareil">{s.device_label}</td>
                      <td data-titre="Dernière activité" className="carte-lan-centre">
                        {heureActivite(s.derniere_activite_ms)}
                      </td>
                      <td data-titre="Action" className="carte-lan-centre">
                        <button
                          type="button"
                          className="bouton bouton-danger"
                          aria-disabled={revocation !== null || bascule}
                          onClick={() => void revoquer(s)}
                        >
                          {TEXTES_LAN.revoquer}
                          <span className="visuellement-cache">
                            {' '}
                            {s.identifiant} ({s.device_label})
                          </span>
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
