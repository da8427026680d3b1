// PIN lock screen of the principal device; it is also the login. Any active
// account unlocks with its own PIN. Wrong PINs in a row make the screen wait
// (see tentatives-pin.ts), each one is told to the shell, which journals it.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import type { CompteStocke } from '../core/types-base';
import { Icone } from '../ui/icone';
import { estPinValide, filtrerPin, verifierPin } from './identifiants';
import { SOUS_TITRE_VERROUILLAGE } from './session';
import { NOM_APPLICATION } from './marque';
import { ChampAcces, SaisieIdentifiant, SaisiePin } from '../ui/champ-acces';
import { attenteRestante, lireTentatives, noterEchec, oublierTentatives, texteAttente } from './tentatives-pin';
import './acces.css';

export const MESSAGES_DEVERROUILLAGE = Object.freeze({
  identifiantVide: 'Sélectionnez ou saisissez votre identifiant.',
  pinIncomplet: 'Saisissez votre code PIN personnel à 6 chiffres.',
  introuvable: 'Identifiant introuvable sur cet appareil.',
  revoque: 'Ce compte a été révoqué par le Propriétaire.',
  pinIncorrect: 'Code PIN incorrect. Veuillez réessayer.',
  verificationImpossible: 'Vérification du code PIN impossible sur ce compte. Contactez le Propriétaire.',
});

export function texteEtatPin(n: number, verification: boolean): string {
  if (verification) return 'Vérification sécurisée…';
  if (n <= 0) return 'Saisissez vos 6 chiffres';
  if (n >= 6) return 'PIN complet — prêt à déverrouiller';
  return `${n} / 6 chiffres saisis`;
}

function nomCompte(c: CompteStocke): string {
  const nom = typeof c.nom_complet === 'string' && c.nom_complet ? c.nom_complet : c.identifiant;
  return `${nom} (${c.identifiant})`;
}

export interface ProprietesEcranVerrouillage {
  comptes: CompteStocke[];
  raison: string;
  onConnecte: (compte: CompteStocke) => void;
  /** A wrong PIN for that account: the n-th in a row on this device. */
  onEchec?: (compte: CompteStocke, echecs: number) => void;
  horloge?: () => number;
}

export function EcranVerrouillage({ comptes, raison, onConnecte, onEchec, horloge = Date.now }: ProprietesEcranVerrouillage) {
  const actifs = comptes.filter((c) => c.actif === true);
  const [identifiant, setIdentifiant] = useState(() => (actifs[0] ?? comptes[0])?.identifiant ?? '');
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const champPin = useRef<HTMLInputElement>(null);
  const monte = useRef(true);
  const ids = useId();
  const [tentatives, setTentatives] = useState(lireTentatives);
  const [maintenant, setMaintenant] = useState(horloge);
  const attente = attenteRestante(tentatives, maintenant);
  const bloque = attente > 0;

  // The remaining wait counts down on screen; the field comes back when it ends.
  useEffect(() => {
    if (!bloque) return;
    const minuterie = setInterval(() => setMaintenant(horloge()), 1000);
    return () => clearInterval(minuterie);
  }, [bloque, horloge]);
  const etaitBloque = useRef(bloque);
  useEffect(() => {
    if (etaitBloque.current && !bloque) champPin.current?.focus();
    etaitBloque.current = bloque;
  }, [bloque]);

  useEffect(() => {
    monte.current = true;
    champPin.current?.focus();
    return () => {
      monte.current = false;
    };
  }, []);

  const deverrouiller = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    const instant = horloge();
    if (attenteRestante(lireTentatives(), instant) > 0) return setMaintenant(instant);
    const saisi = identifiant.trim().toLowerCase();
    if (!saisi) return setErreur(MESSAGES_DEVERROUILLAGE.identifiantVide);
    if (!estPinValide(pin)) return setErreur(MESSAGES_DEVERROUILLAGE.pinIncomplet);
    const compte = comptes.find((c) => typeof c.identifiant === 'string' && c.identifiant.toLowerCase() === saisi);
    if (!compte) return setErreur(MESSAGES_DEVERROUILLAGE.introuvable);
    if (compte.actif !== true) return setErreur(MESSAGES_DEVERROUILLAGE.revoque);

    setOccupe(true);
    let bon = false;
    let message: string = MESSAGES_DEVERROUILLAGE.pinIncorrect;
    try {
      bon = await verifierPin(compte, pin);
    } catch {
      // A damaged salt or hash on the account: say so rather than "wrong PIN".
      message = MESSAGES_DEVERROUILLAGE.verificationImpossible;
    }
    if (!monte.current) return;
    setOccupe(false);
    if (!bon) {
      if (message === MESSAGES_DEVERROUILLAGE.pinIncorrect) {
        // Read again: another window of the same profile may have counted too.
        const apres = noterEchec(lireTentatives(), horloge());
        setTentatives(apres);
        setMaintenant(horloge());
        onEchec?.(compte, apres.echecs);
      }
      setErreur(message);
      setPin('');
      champPin.current?.focus();
      return;
    }
    oublierTentatives();
    setErreur('');
    onConnecte(compte);
  };

  const liste = actifs.length > 1;
  return (
    <main className="acces-page">
      <form className="acces-carte verrouillage-carte" onSubmit={deverrouiller} noValidate aria-labelledby={`${ids}-titre`}>
        <div className="verrouillage-marque">
          <img className="verrouillage-icone" src="./icon-256.png" alt="" width={50} height={50} />
          <div className="verrouillage-textes">
            <img className="verrouillage-logo" src="./medias/logos/logo-vestora-hdr.svg" alt="" />
            <h1 id={`${ids}-titre`} className="verrouillage-nom">
              {NOM_APPLICATION}
            </h1>
            <p className="acces-sous-titre">{raison || SOUS_TITRE_VERROUILLAGE}</p>
          </div>
        </div>

        <ChampAcces id={`${ids}-compte`} libelle="Compte *">
          {liste ? (
            <select
              id={`${ids}-compte`}
              value={identifiant}
              disabled={occupe}
              onChange={(e) => {
                setIdentifiant(e.target.value);
                setErreur('');
              }}
            >
              {actifs.map((c) => (
                <option key={c.id} value={c.identifiant}>
                  {nomCompte(c)}
                </option>
              ))}
            </select>
          ) : (
            <SaisieIdentifiant
              id={`${ids}-compte`}
              value={identifiant}
              disabled={occupe}
              onSaisie={(v) => {
                setIdentifiant(v);
                setErreur('');
              }}
            />
          )}
        </ChampAcces>

        <ChampAcces id={`${ids}-pin`} libelle="Code PIN (6 chiffres) *">
          <SaisiePin
            ref={champPin}
            id={`${ids}-pin`}
            placeholder="••••••"
            value={pin}
            disabled={occupe || bloque}
            aria-describedby={`${ids}-etat`}
            aria-invalid={erreur ? true : undefined}
            onSaisie={(v) => {
              setPin(filtrerPin(v));
              setErreur('');
            }}
          />
          <div className="pin-indicateur">
            <span className="pin-points" aria-hidden="true">
              {Array.from({ length: 6 }, (_, i) => (
                <span key={i} className={i < pin.length ? 'pin-point pin-point-plein' : 'pin-point'} />
              ))}
            </span>
            <span id={`${ids}-etat`} className="pin-etat" aria-live="polite">
              {texteEtatPin(pin.length, occupe)}
            </span>
          </div>
        </ChampAcces>

        <p className="acces-erreur" role="alert">
          {bloque ? texteAttente(attente) : erreur}
        </p>

        <button type="submit" className="bouton bouton-principal acces-bouton-large" disabled={occupe || bloque}>
          <Icone nom="cadenas" />
          {occupe ? 'Vérification...' : "Déverrouiller l'application"}
        </button>
      </form>
    </main>
  );
}
