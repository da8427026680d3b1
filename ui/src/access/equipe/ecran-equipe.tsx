// Team screen (owner, principal device): create a collaborator and hand over
// the invitation (message, link, QR code, WhatsApp), check a code, and revoke
// or restore accounts. The screen's message line is shared with the LAN
// sharing card above it, so the caller owns it.
import { useEffect, useId, useMemo, useRef, useState, type FormEvent, type ReactNode } from 'react';
import type { BaseLocale } from '../../core/base-locale';
import { libelleRole, type Droits } from '../../core/roles';
import type { CompteStocke } from '../../core/types-base';
import { ouvrirWhatsApp } from '../../platform/whatsapp';
import { LigneMessage } from '../../ui/ligne-message';
import { filtrerPin } from '../identifiants';
import { NOM_APPLICATION } from '../marque';
import { qrCodeSvg } from '../qr/qr-code';
import { MESSAGES_EQUIPE, NOM_WIFI_PAR_DEFAUT, ROLE_PAR_DEFAUT, ROLES_COLLABORATEUR, ligneCompte, type Badge } from './equipe';
import { baseInvitation, lienInvitation, messageInvitation, type Invitation, type ServeurPourInvitation } from './invitations';
import { copierTexte, selectionnerTexte } from './presse-papiers';
import {
  basculerActivation,
  creerCollaborateur,
  reinviter,
  validerCodeInvitation,
  type EtatEquipe,
  type ResultatEquipe,
} from './stockage-equipe';
import './equipe.css';

export interface MessageEquipe {
  texte: string;
  erreur: boolean;
}

export type ActionEquipe = 'creation' | 'reinvitation' | 'activation' | 'validation';

export const TEXTES_EQUIPE = {
  lienCopie: "Lien d'invitation exact copié dans le presse-papiers.",
  messageCopie: "Message d'invitation copié dans le presse-papiers.",
  lienNonCopie:
    "Ce navigateur refuse l’accès au presse-papiers\u00a0: le lien est sélectionné ci-dessous, copiez-le avec Ctrl+C ou un appui long.",
  messageNonCopie:
    "Ce navigateur refuse l’accès au presse-papiers\u00a0: le message est sélectionné ci-dessous, copiez-le avec Ctrl+C ou un appui long.",
  echecInattendu: "L’opération n’a pas pu aboutir sur cet appareil. Réessayez.",
  whatsappEchec: "WhatsApp n’a pas pu s’ouvrir sur cet appareil. Copiez l’invitation et envoyez-la vous-même.",
  titreCreation: 'Créer un collaborateur & générer son invitation (15 min)',
  boutonCreation: 'Créer collaborateur & invitation 15 min',
  creationEnCours: 'Création sécurisée en cours…',
  titreVerification: "Vérifier un code d'invitation (15 minutes)",
} as const;

export interface ProprietesEcranEquipe {
  base: BaseLocale;
  /** The account unlocked on this device: author of the journal entries, and the inviting person. */
  compte: CompteStocke;
  droits: Droits;
  /** Accounts in the store's order and the stored invitation list, as the controller holds them. */
  comptes: readonly CompteStocke[];
  invitations: readonly unknown[];
  /** The country's dialling code followed by a space. */
  telephoneParDefaut: string;
  serveurLan: ServeurPourInvitation;
  message: MessageEquipe;
  onMessage: (message: MessageEquipe) => void;
  /** After every stored change, with the lists as they now stand (to refresh and hand to the LAN server). */
  onEquipeModifiee: (etat: EtatEquipe, action: ActionEquipe) => void;
  /** The LAN sharing card; it places the screen's message line under its header. */
  carteLan?: (ligneMessage: ReactNode) => ReactNode;
  /** The sync package buttons, at the bottom of the team card. */
  boutonsSynchronisation?: ReactNode;
}

const AUCUN_MESSAGE: MessageEquipe = { texte: '', erreur: false };

/** A number that is only a dialling code would open WhatsApp on an invalid chat: let WhatsApp ask instead. */
function numeroWhatsApp(telephone: string): string | undefined {
  return telephone.replace(/\D/g, '').length >= 6 ? telephone : undefined;
}

function PastilleBadge({ badge }: { badge: Badge }) {
  return <span className={`equipe-badge equipe-badge-${badge.ton}`}>{badge.texte}</span>;
}

/** An action of an account's row, named with the account for a screen reader that reads the button alone. */
function BoutonCompte(p: { libelle: string; compte: CompteStocke; danger?: boolean; occupe: boolean; onClick: () => void }) {
  return (
    <button type="button" className={p.danger ? 'bouton bouton-danger' : 'bouton'} aria-disabled={p.occupe} onClick={p.onClick}>
      {p.libelle}
      <span className="visuellement-cache"> {p.compte.identifiant}</span>
    </button>
  );
}

export function EcranEquipe(p: ProprietesEcranEquipe) {
  const id = useId();
  const [nomComplet, setNomComplet] = useState('');
  const [identifiant, setIdentifiant] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [pin, setPin] = useState('');
  const [role, setRole] = useState<string>(ROLE_PAR_DEFAUT);
  const [telephone, setTelephone] = useState(p.telephoneParDefaut);
  const [wifi, setWifi] = useState(NOM_WIFI_PAR_DEFAUT);
  const [codeSaisi, setCodeSaisi] = useState('');
  const [affichee, setAffichee] = useState<Invitation | null>(null);
  const [occupe, setOccupe] = useState<ActionEquipe | null>(null);
  // Read synchronously: a double click must not start a second action before the first re-render.
  const enCours = useRef(false);
  const blocInvitation = useRef<HTMLElement>(null);
  const focaliserInvitation = useRef(false);
  const lienRef = useRef<HTMLElement>(null);
  const messageRef = useRef<HTMLPreElement>(null);

  // A server started after the invitation was made gives it its LAN address;
  // the stored list keeps the link as it was.
  const lanActif = p.serveurLan.actif ? String(p.serveurLan.url_base ?? '').trim() : '';
  const lien = affichee ? (lanActif ? lienInvitation(lanActif, affichee.code) : affichee.lien_local) : '';
  const invitant = typeof p.compte.nom_complet === 'string' && p.compte.nom_complet ? p.compte.nom_complet : p.compte.identifiant;
  const texteInvitation = affichee ? messageInvitation(NOM_APPLICATION, { ...affichee, lien_local: lien }, wifi, invitant) : '';
  const qr = useMemo(() => (lien ? qrCodeSvg(lien, 200) : ''), [lien]);

  // Keyboard users land on a new invitation, ready to copy or send it.
  useEffect(() => {
    if (affichee && focaliserInvitation.current) {
      focaliserInvitation.current = false;
      blocInvitation.current?.focus();
    }
  }, [affichee]);

  if (!p.droits.peutGererEquipe) {
    return (
      <div className="ecran-equipe">
        <p className="equipe-refus" role="alert">
          {MESSAGES_EQUIPE.droitRefuse}
        </p>
      </div>
    );
  }

  const dire = (texte: string, erreur = false) => p.onMessage({ texte, erreur });

  /**
   * Runs one stored action at a time; the result goes to the message line.
   * Buttons are aria-disabled meanwhile rather than disabled: a disabled
   * button drops the keyboard focus to the page.
   */
  const agir = async (action: ActionEquipe, operation: () => Promise<ResultatEquipe>): Promise<ResultatEquipe | null> => {
    if (enCours.current) return null;
    enCours.current = true;
    setOccupe(action);
    try {
      const r = await operation();
      if (r.ok) p.onEquipeModifiee({ comptes: r.comptes, invitations: r.invitations }, action);
      dire(r.message, !r.ok);
      return r;
    } catch {
      dire(TEXTES_EQUIPE.echecInattendu, true);
      return null;
    } finally {
      enCours.current = false;
      setOccupe(null);
    }
  };

  const afficher = (invitation: Invitation | undefined) => {
    if (!invitation) return;
    focaliserInvitation.current = true;
    setAffichee(invitation);
  };

  const creer = async (e: FormEvent) => {
    e.preventDefault();
    const saisie = { nomComplet, identifiant, motDePasse, pin, role, telephone };
    const r = await agir('creation', () => creerCollaborateur(p.base, p.compte, saisie, baseInvitation(p.serveurLan)));
    if (r?.ok) {
      setNomComplet('');
      setIdentifiant('');
      setMotDePasse('');
      setPin('');
      afficher(r.invitation);
    }
  };

  const valider = async (e: FormEvent) => {
    e.preventDefault();
    const r = await agir('validation', () => validerCodeInvitation(p.base, p.compte, codeSaisi));
    if (r?.ok) setCodeSaisi('');
  };

  const inviter = async (c: CompteStocke) => {
    const r = await agir('reinvitation', () => reinviter(p.base, p.compte, c.id, baseInvitation(p.serveurLan)));
    if (r?.ok) afficher(r.invitation);
  };

  const basculer = (c: CompteStocke) => void agir('activation', () => basculerActivation(p.base, p.compte, c, c.actif === false));

  const copier = async (texte: string, element: HTMLElement | null, reussi: string, refuse: string) => {
    if (await copierTexte(texte)) dire(reussi);
    else {
      selectionnerTexte(element);
      dire(refuse, true);
    }
  };

  const envoyer = async () => {
    if (!affichee) return;
    try {
      const r = await ouvrirWhatsApp(texteInvitation, numeroWhatsApp(affichee.telephone_whatsapp));
      dire(r.message, !r.ok);
    } catch {
      dire(TEXTES_EQUIPE.whatsappEchec, true);
    }
  };

  const ligneMessage = <LigneMessage message={p.message.texte} erreur={p.message.erreur} onFermer={() => p.onMessage(AUCUN_MESSAGE)} />;
  const champ = (nom: string) => `${id}-${nom}`;

  return (
    <div className="ecran-equipe">
      <h1 className="titre-ecran">Équipe & Wi-Fi local</h1>
      {p.carteLan ? p.carteLan(ligneMessage) : ligneMessage}

      <section className="equipe-carte" aria-label="Équipe">
        <form className="equipe-creation" onSubmit={creer} aria-labelledby={champ('titre-creation')} aria-busy={occupe === 'creation'} noValidate>
          <h2 id={champ('titre-creation')}>{TEXTES_EQUIPE.titreCreation}</h2>
          <div className="equipe-grille">
            <div className="equipe-champ">
              <label htmlFor={champ('nom')}>Nom complet *</label>
              <input id={champ('nom')} type="text" autoComplete="off" value={nomComplet} onChange={(e) => setNomComplet(e.target.value)} />
            </div>
            <div className="equipe-champ">
              <label htmlFor={champ('identifiant')}>Identifiant *</label>
              <input
                id={champ('identifiant')}
                type="text"
                autoComplete="off"
                autoCapitalize="none"
                spellCheck={false}
                value={identifiant}
                onChange={(e) => setIdentifiant(e.target.value)}
              />
            </div>
            <div className="equipe-champ">
              <label htmlFor={champ('mdp')}>Mot de passe *</label>
              <input
                id={champ('mdp')}
                type="password"
                autoComplete="new-password"
                placeholder="6 caractères min."
                value={motDePasse}
                onChange={(e) => setMotDePasse(e.target.value)}
              />
            </div>
            <div className="equipe-champ">
              <label htmlFor={champ('pin')}>PIN (6 chiffres) *</label>
              {/* No maxLength: a pasted "12 34 56" would be cut before its spaces are dropped. */}
              <input
                id={champ('pin')}
                type="password"
                inputMode="numeric"
                autoComplete="new-password"
                value={pin}
                onChange={(e) => setPin(filtrerPin(e.target.value))}
              />
            </div>
            <div className="equipe-champ">
              <label htmlFor={champ('role')}>Rôle</label>
              <select id={champ('role')} value={role} onChange={(e) => setRole(e.target.value)}>
                {ROLES_COLLABORATEUR.map((r) => (
                  <option key={r.valeur} value={r.valeur}>
                    {r.libelle}
                  </option>
                ))}
              </select>
            </div>
            <div className="equipe-champ">
              <label htmlFor={champ('telephone')}>N° WhatsApp</label>
              <input
                id={champ('telephone')}
                type="tel"
                inputMode="tel"
                autoComplete="off"
                value={telephone}
                onChange={(e) => setTelephone(e.target.value)}
              />
            </div>
            <div className="equipe-champ">
              <label htmlFor={champ('wifi')}>Nom Wi-Fi</label>
              <input id={champ('wifi')} type="text" autoComplete="off" value={wifi} onChange={(e) => setWifi(e.target.value)} />
            </div>
          </div>
          <div className="equipe-actions">
            <button type="submit" className="bouton bouton-principal" aria-disabled={occupe !== null}>
              {occupe === 'creation' ? TEXTES_EQUIPE.creationEnCours : TEXTES_EQUIPE.boutonCreation}
            </button>
          </div>
        </form>

        {affichee && (
          <section className="equipe-invitation" ref={blocInvitation} tabIndex={-1} aria-labelledby={champ('code-affiche')}>
            <div className="equipe-invitation-texte">
              <p id={champ('code-affiche')}>
                Code d'invitation 15 minutes : <code className="equipe-code">{affichee.code}</code>
              </p>
              <p>
                Lien exact :{' '}
                <code className="equipe-lien" ref={lienRef} tabIndex={-1}>
                  {lien}
                </code>
              </p>
              <pre className="equipe-message" ref={messageRef} tabIndex={-1} aria-label="Message d'invitation">
                {texteInvitation}
              </pre>
              <div className="equipe-actions equipe-actions-invitation">
                <button
                  type="button"
                  className="bouton"
                  onClick={() => void copier(lien, lienRef.current, TEXTES_EQUIPE.lienCopie, TEXTES_EQUIPE.lienNonCopie)}
                >
                  Copier le lien
                </button>
                <button
                  type="button"
                  className="bouton"
                  onClick={() =>
                    void copier(texteInvitation, messageRef.current, TEXTES_EQUIPE.messageCopie, TEXTES_EQUIPE.messageNonCopie)
                  }
                >
                  Copier l'invitation
                </button>
                <button type="button" className="bouton bouton-principal" onClick={() => void envoyer()}>
                  Envoyer sur WhatsApp
                </button>
              </div>
            </div>
            <figure className="equipe-qr">
              <img src={qr} width={176} height={176} alt={`QR Code invitation ${affichee.code}`} />
              <figcaption>Scanner pour rejoindre</figcaption>
            </figure>
          </section>
        )}

        <form className="equipe-verification" onSubmit={valider} aria-labelledby={champ('titre-verif')} noValidate>
          <h2 id={champ('titre-verif')}>{TEXTES_EQUIPE.titreVerification}</h2>
          <div className="equipe-verification-ligne">
            <label htmlFor={champ('code')} className="visuellement-cache">
              Code d’invitation à vérifier
            </label>
            <input
              id={champ('code')}
              type="text"
              inputMode="numeric"
              autoComplete="off"
              placeholder="Code à 6 chiffres"
              value={codeSaisi}
              onChange={(e) => setCodeSaisi(filtrerPin(e.target.value))}
            />
            <button type="submit" className="bouton" aria-disabled={occupe !== null}>
              Valider l'invitation
            </button>
          </div>
        </form>

        <div className="equipe-table-zone">
          <table className="equipe-table">
            <caption className="visuellement-cache">Comptes de cet appareil</caption>
            <thead>
              <tr>
                <th scope="col">Identifiant</th>
                <th scope="col">Nom</th>
                <th scope="col">Rôle</th>
                <th scope="col">Premier accès</th>
                <th scope="col">Statut</th>
                <th scope="col">Actions</th>
              </tr>
            </thead>
            <tbody>
              {p.comptes.map((c) => {
                const ligne = ligneCompte(c);
                const nom = typeof c.nom_complet === 'string' ? c.nom_complet : '';
                return (
                  <tr key={c.id}>
                    <th scope="row" data-titre="Identifiant">
                      {c.identifiant}
                    </th>
                    <td data-titre="Nom">{nom}</td>
                    <td data-titre="Rôle">{libelleRole(c.role)}</td>
                    <td data-titre="Premier accès">{ligne.premierAcces ? <PastilleBadge badge={ligne.premierAcces} /> : '—'}</td>
                    <td data-titre="Statut">
                      <PastilleBadge badge={ligne.statut} />
                    </td>
                    <td data-titre="Actions">
                      {ligne.maitre ? (
                        <span className="equipe-maitre">Maître</span>
                      ) : (
                        <div className="equipe-actions-ligne">
                          {ligne.actions.includes('inviter') && (
                            <BoutonCompte key="inviter" libelle="Inviter (15 min)" compte={c} occupe={occupe !== null} onClick={() => void inviter(c)} />
                          )}
                          {/* One keyed button for both states: focus stays on it when it turns. */}
                          <BoutonCompte
                            key="bascule"
                            libelle={ligne.actions.includes('revoquer') ? 'Révoquer' : 'Réactiver'}
                            danger={ligne.actions.includes('revoquer')}
                            compte={c}
                            occupe={occupe !== null}
                            onClick={() => basculer(c)}
                          />
                        </div>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>

        {p.boutonsSynchronisation && <div className="equipe-synchronisation">{p.boutonsSynchronisation}</div>}
      </section>
    </div>
  );
}
