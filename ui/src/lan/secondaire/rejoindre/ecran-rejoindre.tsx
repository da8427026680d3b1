// The join screen of a secondary device: redeem the owner's invitation code,
// or sign in directly, and at a first access choose one's own password and
// PIN before the login is even sent. The hashes are computed here, so no
// secret leaves the phone.
import { useEffect, useId, useRef, useState, type FormEvent, type Ref } from 'react';
import { filtrerPin, preparerPremierAcces, type HashesPremierAcces } from '../../../access/identifiants';
import { ChampAcces, SaisieIdentifiant, SaisiePin } from '../../../ui/champ-acces';
import { Icone } from '../../../ui/icone';
import { NOM_APPLICATION } from '../../../platform/enregistrer-fichier';
import { libelleAppareil } from '../appareil';
import type { ClientLan } from '../client';
import {
  lireReponseConnexion,
  lireReponseRejoindre,
  lireReponseSel,
  messageInvitationValidee,
  verifierCode,
  verifierIdentifiantEtPin,
  verifierSecrets,
  type CompteConnu,
  type SaisieConnexion,
  type SessionOuverte,
} from '../connexion';
import './rejoindre.css';

export type HacherConnexion = (
  sel: string,
  pin: string,
  motDePasse: string,
  nouveauPin?: string,
  nouveauMotDePasse?: string,
) => Promise<HashesPremierAcces>;

export interface ProprietesEcranRejoindre {
  client: Pick<ClientLan, 'rejoindreEquipe' | 'lireSel' | 'connexionCollaborateur'>;
  /** Invitation code found in the address, if any. */
  codeInvitation?: string;
  appNom?: string;
  structureNom?: string;
  /** Why the last session ended (revoked, expired, signed out). */
  messageDepart?: string;
  onConnecte: (session: SessionOuverte) => void;
  /** The credential hashes; tests hand a fast one. */
  hacher?: HacherConnexion;
}

type Onglet = 'code' | 'connexion';

const SAISIE_VIDE: SaisieConnexion = {
  identifiant: '',
  pin: '',
  motDePasse: '',
  nouveauMotDePasse: '',
  confirmationMotDePasse: '',
  nouveauPin: '',
  confirmationPin: '',
};

export function EcranRejoindre({
  client,
  codeInvitation = '',
  appNom,
  structureNom,
  messageDepart = '',
  onConnecte,
  hacher = preparerPremierAcces,
}: ProprietesEcranRejoindre) {
  const ids = useId();
  const [onglet, setOnglet] = useState<Onglet>('code');
  const [code, setCode] = useState(() => codeInvitation.replace(/[^0-9]/g, '').slice(0, 6));
  const [saisie, setSaisie] = useState<SaisieConnexion>(SAISIE_VIDE);
  const [compte, setCompte] = useState<CompteConnu | null>(null);
  const [info, setInfo] = useState('');
  const [erreur, setErreur] = useState(messageDepart);
  const [occupe, setOccupe] = useState(false);
  const monte = useRef(true);
  const premierChamp = useRef<HTMLInputElement>(null);

  useEffect(() => {
    monte.current = true;
    return () => {
      monte.current = false;
    };
  }, []);

  const premierAcces = compte?.premierAcces === true;
  const motDePasseDemande = compte ? compte.aMotDePasse : true;
  const codeValide = compte?.codeValide ?? '';

  const changer = (cle: keyof SaisieConnexion, valeur: string) => {
    setSaisie((s) => ({ ...s, [cle]: valeur }));
    setErreur('');
  };

  const choisirOnglet = (o: Onglet) => {
    setOnglet(o);
    if (o === 'connexion') {
      // Direct sign-in starts from nothing the code taught.
      setCompte(null);
      setErreur('');
    }
  };

  const validerCode = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setInfo('');
    setErreur('');
    const v = verifierCode(code);
    if (!v.ok) return setErreur(v.message);
    setOccupe(true);
    const r = lireReponseRejoindre(await client.rejoindreEquipe(v.valeur, libelleAppareil()), v.valeur);
    if (!monte.current) return;
    setOccupe(false);
    if (!r.ok) return setErreur(r.message);
    setCompte(r.valeur);
    setSaisie({ ...SAISIE_VIDE, identifiant: r.valeur.identifiant ?? '' });
    setInfo(messageInvitationValidee(r.valeur));
    setOnglet('connexion');
    requestAnimationFrame(() => premierChamp.current?.focus());
  };

  const seConnecter = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setErreur('');
    const v = verifierIdentifiantEtPin(saisie);
    if (!v.ok) return setErreur(v.message);
    const identifiant = v.valeur;
    setOccupe(true);
    const echec = (message: string) => {
      if (!monte.current) return;
      setOccupe(false);
      setErreur(message);
    };
    let connu = compte;
    let selVientDArriver = false;
    if (!connu?.sel) {
      const r = lireReponseSel(await client.lireSel(identifiant), codeValide);
      if (!r.ok) return echec(r.message);
      connu = { ...r.valeur, identifiant, nom: compte?.nom };
      selVientDArriver = true;
      if (monte.current) setCompte(connu);
    }
    const probleme = verifierSecrets(saisie, connu, selVientDArriver);
    if (probleme) return echec(probleme);
    let hashes: HashesPremierAcces;
    try {
      hashes = await hacher(
        connu.sel,
        saisie.pin,
        connu.aMotDePasse ? saisie.motDePasse : '',
        connu.premierAcces ? saisie.nouveauPin : undefined,
        connu.premierAcces ? saisie.nouveauMotDePasse : undefined,
      );
    } catch {
      return echec('Le calcul sécurisé de vos accès a échoué sur cet appareil. Réessayez.');
    }
    const r = lireReponseConnexion(
      await client.connexionCollaborateur({
        ...hashes,
        identifiant,
        code_invite: connu.codeValide,
        device_label: libelleAppareil(),
      }),
    );
    if (!r.ok) return echec(r.message);
    if (!monte.current) return;
    setOccupe(false);
    onConnecte(r.valeur);
  };

  const titre = onglet === 'code' ? "Rejoindre l'équipe" : 'Connexion collaborateur';
  const champPin = (cle: 'pin' | 'nouveauPin' | 'confirmationPin', libelle: string, ref?: Ref<HTMLInputElement>) => (
    <ChampAcces id={`${ids}-${cle}`} libelle={libelle}>
      <SaisiePin
        ref={ref}
        id={`${ids}-${cle}`}
        placeholder="••••••"
        value={saisie[cle]}
        disabled={occupe}
        onSaisie={(v) => changer(cle, filtrerPin(v))}
      />
    </ChampAcces>
  );

  return (
    <div className="rejoindre-page">
      <div className="rejoindre-carte">
        <div className="rejoindre-marque">
          <img className="rejoindre-icone" src="./icon-256.png" alt="" width={50} height={50} />
          <div className="rejoindre-textes">
            <img className="rejoindre-logo" src="./medias/logos/logo-vestora-hdr.svg" alt="" />
            <h1 id={`${ids}-titre`} className="rejoindre-titre">
              {titre}
            </h1>
            <p className="rejoindre-sous-titre">
              {appNom || NOM_APPLICATION} · {structureNom || "Réseau Wi-Fi local de l'équipe"}
            </p>
          </div>
        </div>

        <div className="rejoindre-onglets" role="tablist" aria-label="Mode de connexion">
          {(
            [
              ['code', "Code d'invitation (15 min)", 'equipe'],
              ['connexion', 'Connexion directe', 'cadenas'],
            ] as const
          ).map(([o, libelle, icone]) => (
            <button
              key={o}
              type="button"
              role="tab"
              id={`${ids}-onglet-${o}`}
              aria-selected={onglet === o}
              aria-controls={`${ids}-panneau`}
              className={onglet === o ? 'bouton rejoindre-onglet actif' : 'bouton rejoindre-onglet'}
              disabled={occupe}
              onClick={() => choisirOnglet(o)}
            >
              <Icone nom={icone} />
              {libelle}
            </button>
          ))}
        </div>

        {info && <p className="rejoindre-info">{info}</p>}
        <p className="rejoindre-erreur" role="alert">
          {erreur}
        </p>

        {onglet === 'code' ? (
          <form id={`${ids}-panneau`} role="tabpanel" aria-labelledby={`${ids}-onglet-code`} onSubmit={validerCode} noValidate>
            <p className="rejoindre-texte">
              Saisissez le code d&apos;invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de
              l&apos;appareil maître.
            </p>
            <ChampAcces id={`${ids}-code`} libelle="Code d'invitation à 6 chiffres *">
              <input
                id={`${ids}-code`}
                type="text"
                inputMode="numeric"
                autoComplete="one-time-code"
                placeholder="000000"
                value={code}
                disabled={occupe}
                onChange={(e) => {
                  setCode(filtrerPin(e.target.value));
                  setErreur('');
                }}
              />
            </ChampAcces>
            <button type="submit" className="bouton bouton-principal rejoindre-bouton" disabled={occupe}>
              {occupe ? 'Vérification en cours...' : "Valider le code d'invitation"}
            </button>
          </form>
        ) : (
          <form
            id={`${ids}-panneau`}
            role="tabpanel"
            aria-labelledby={`${ids}-onglet-connexion`}
            onSubmit={seConnecter}
            noValidate
          >
            {compte?.nom && (
              <p className="rejoindre-texte">
                Collaborateur : <strong>{compte.nom}</strong>
              </p>
            )}
            <ChampAcces id={`${ids}-identifiant`} libelle="Identifiant collaborateur *">
              <SaisieIdentifiant
                id={`${ids}-identifiant`}
                value={saisie.identifiant}
                readOnly={codeValide !== ''}
                disabled={occupe}
                onSaisie={(v) => {
                  changer('identifiant', v);
                  // Another identifier: the salt read for the former one no longer applies.
                  if (!codeValide) setCompte(null);
                }}
              />
            </ChampAcces>
            {motDePasseDemande && (
              <ChampAcces
                id={`${ids}-motDePasse`}
                libelle={premierAcces ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *'}
              >
                <input
                  ref={premierChamp}
                  id={`${ids}-motDePasse`}
                  type="password"
                  autoComplete={premierAcces ? 'off' : 'current-password'}
                  value={saisie.motDePasse}
                  disabled={occupe}
                  onChange={(e) => changer('motDePasse', e.target.value)}
                />
              </ChampAcces>
            )}
            {champPin(
              'pin',
              premierAcces ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *',
              motDePasseDemande ? undefined : premierChamp,
            )}
            {premierAcces && (
              <fieldset className="rejoindre-premier-acces">
                <legend>Premier accès — Personnalisation obligatoire</legend>
                <ChampAcces id={`${ids}-nouveauMotDePasse`} libelle="Nouveau mot de passe personnel (6+ car.) *">
                  <input
                    id={`${ids}-nouveauMotDePasse`}
                    type="password"
                    autoComplete="new-password"
                    value={saisie.nouveauMotDePasse}
                    disabled={occupe}
                    onChange={(e) => changer('nouveauMotDePasse', e.target.value)}
                  />
                </ChampAcces>
                <ChampAcces id={`${ids}-confirmationMotDePasse`} libelle="Confirmer le nouveau mot de passe *">
                  <input
                    id={`${ids}-confirmationMotDePasse`}
                    type="password"
                    autoComplete="new-password"
                    value={saisie.confirmationMotDePasse}
                    disabled={occupe}
                    onChange={(e) => changer('confirmationMotDePasse', e.target.value)}
                  />
                </ChampAcces>
                {champPin('nouveauPin', 'Nouveau PIN (6 chiffres) *')}
                {champPin('confirmationPin', 'Confirmer le nouveau PIN *')}
              </fieldset>
            )}
            <button type="submit" className="bouton bouton-principal rejoindre-bouton" disabled={occupe} aria-busy={occupe}>
              <Icone nom="cadenas" />
              {occupe
                ? 'Authentification sécurisée...'
                : premierAcces
                  ? "Enregistrer mes accès et ouvrir l'application"
                  : "Se connecter à l'équipe"}
            </button>
          </form>
        )}
      </div>
    </div>
  );
}
