// First-run assistant: the owner's identifier, PIN and country (step 1), then
// optionally the organisation's identity (step 2). What is typed survives a
// restart as a draft in local storage — never the PIN.
import { useEffect, useId, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { STRUCTURE_DEFAUT, type Structure } from '../core/structure';
import { CODE_PAYS_DEFAUT, PAYS, mentionPays, optionPays, paysParCode } from '../core/pays';
import { MESSAGE_IDENTIFIANT_OBLIGATOIRE, MESSAGE_PIN_SIX_CHIFFRES, estPinValide, filtrerPin } from './identifiants';
import { NOM_APPLICATION } from './marque';
import { ecrireJson, effacerCle, lireJson } from '../platform/stockage-local';
import { ChampAcces, SaisieIdentifiant, SaisiePin } from '../ui/champ-acces';
import './acces.css';

export const CLE_BROUILLON_ASSISTANT = 'korvel-assistant-draft-v1';
export const MESSAGE_CREATION_ECHEC =
  'Le compte n’a pas pu être enregistré sur cet appareil. Vos saisies sont conservées\u00a0: réessayez.';

export interface BrouillonAssistant {
  etape: number;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export const BROUILLON_INITIAL: Readonly<BrouillonAssistant> = Object.freeze({
  etape: 1,
  identifiant: 'proprietaire',
  nomOrganisme: '',
  paysCode: CODE_PAYS_DEFAUT,
  villeSignature: 'Brazzaville',
  signataireNom: '',
  signataireFonction: 'Le Directeur',
});

/** The draft over the initial values, member by member; anything unreadable is ignored. */
export function lireBrouillon(): BrouillonAssistant {
  const r: BrouillonAssistant = { ...BROUILLON_INITIAL };
  const lu = lireJson(CLE_BROUILLON_ASSISTANT);
  if (typeof lu === 'object' && lu !== null) {
    const source = lu as Record<string, unknown>;
    for (const cle of Object.keys(r) as (keyof BrouillonAssistant)[]) {
      const v = source[cle];
      if (typeof v === typeof r[cle]) (r as unknown as Record<string, unknown>)[cle] = v;
    }
  }
  // Only the two steps exist; a country no longer listed falls back to the default.
  r.etape = r.etape === 2 ? 2 : 1;
  r.paysCode = paysParCode(r.paysCode).code;
  return r;
}

/** Quota or private mode only lose the draft: the assistant still works. */
function ecrireBrouillon(b: BrouillonAssistant): void {
  ecrireJson(CLE_BROUILLON_ASSISTANT, b);
}

function effacerBrouillon(): void {
  effacerCle(CLE_BROUILLON_ASSISTANT);
}

/** Organisation settings of a new device, from the assistant's fields. */
export function construireStructure(b: Omit<BrouillonAssistant, 'etape' | 'identifiant'>): Structure {
  const pays = paysParCode(b.paysCode);
  const d = STRUCTURE_DEFAUT;
  // Blank answers take the stored defaults; the field order stays theirs.
  return {
    ...d,
    nomOrganisme: b.nomOrganisme.trim() || d.nomOrganisme,
    niveaux: [],
    paysCode: pays.code,
    devise: pays.deviseAffichee,
    mentionsDroite: mentionPays(pays),
    villeSignature: b.villeSignature.trim() || d.villeSignature,
    signataireNom: b.signataireNom.trim(),
    signataireFonction: b.signataireFonction.trim() || d.signataireFonction,
  };
}

/** First failing check of a submission, or '' when it may go ahead. */
export function controlerSaisie(identifiant: string, pin: string): string {
  if (!identifiant.trim()) return MESSAGE_IDENTIFIANT_OBLIGATOIRE;
  if (!estPinValide(pin)) return MESSAGE_PIN_SIX_CHIFFRES;
  return '';
}

export interface ProprietesAssistant {
  /** Creates the owner; a returned text is an error to show, the draft is then kept. */
  onTerminer: (r: { identifiant: string; pin: string; structure: Structure }) => Promise<string | void>;
}

type ChampTexte = Exclude<keyof BrouillonAssistant, 'etape'>;

export function AssistantDemarrage({ onTerminer }: ProprietesAssistant) {
  const [brouillon, setBrouillon] = useState<BrouillonAssistant>(lireBrouillon);
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const ids = useId();
  const carte = useRef<HTMLFormElement>(null);
  const monte = useRef(true);
  const premierRendu = useRef(true);
  const [aFocaliser, setAFocaliser] = useState<'identifiant' | 'pin' | null>(null);

  useEffect(() => {
    monte.current = true;
    return () => {
      monte.current = false;
    };
  }, []);

  useEffect(() => {
    ecrireBrouillon(brouillon);
  }, [brouillon]);

  // On a step change, the first field of the new step takes the focus.
  useEffect(() => {
    const premier = carte.current?.querySelector<HTMLElement>('input, select');
    if (premierRendu.current) {
      premierRendu.current = false;
      if (document.activeElement && document.activeElement !== document.body) return;
    }
    premier?.focus();
  }, [brouillon.etape]);

  useEffect(() => {
    if (!aFocaliser) return;
    document.getElementById(`${ids}-${aFocaliser}`)?.focus();
    setAFocaliser(null);
  }, [aFocaliser, ids]);

  const changer = (cle: ChampTexte) => (e: { target: { value: string } }) =>
    setBrouillon((b) => ({ ...b, [cle]: e.target.value }));
  const allerA = (etape: 1 | 2) => setBrouillon((b) => ({ ...b, etape }));

  const soumettre = async (e?: FormEvent) => {
    e?.preventDefault();
    if (occupe) return;
    const probleme = controlerSaisie(brouillon.identifiant, pin);
    setErreur(probleme);
    if (probleme) {
      // Both checked fields live on step 1: bring it back with the faulty field focused.
      allerA(1);
      setAFocaliser(probleme === MESSAGE_IDENTIFIANT_OBLIGATOIRE ? 'identifiant' : 'pin');
      return;
    }
    setOccupe(true);
    let resultat: string | void;
    try {
      resultat = await onTerminer({
        identifiant: brouillon.identifiant.trim(),
        pin,
        structure: construireStructure(brouillon),
      });
    } catch {
      resultat = MESSAGE_CREATION_ECHEC;
    }
    if (typeof resultat === 'string' && resultat) {
      if (monte.current) {
        setErreur(resultat);
        setOccupe(false);
      }
      return;
    }
    effacerBrouillon();
    if (monte.current) setOccupe(false);
  };

  // Enter in a list submits too, like in the text fields.
  const clavier = (e: KeyboardEvent<HTMLFormElement>) => {
    if (e.key === 'Enter' && e.target instanceof HTMLSelectElement) {
      e.preventDefault();
      void soumettre();
    }
  };

  const champ = (cle: ChampTexte, libelle: string, profil: string, part: number) => (
    <ChampAcces
      id={`${ids}-${cle}`}
      libelle={libelle}
      data-profil={profil}
      style={{ '--part': `${part}%` } as React.CSSProperties}
    >
      <input id={`${ids}-${cle}`} type="text" value={brouillon[cle]} onChange={changer(cle)} disabled={occupe} />
    </ChampAcces>
  );

  return (
    <main className="acces-page">
      <form
        ref={carte}
        className="acces-carte assistant-carte"
        onSubmit={soumettre}
        onKeyDown={clavier}
        noValidate
        aria-labelledby={`${ids}-titre`}
        aria-busy={occupe}
      >
        <h1 id={`${ids}-titre`} className="assistant-titre">
          {NOM_APPLICATION}
        </h1>
        <p className="acces-sous-titre">Initialisation de l'appareil maître</p>

        {brouillon.etape === 1 ? (
          <div className="assistant-etape">
            <ChampAcces id={`${ids}-identifiant`} libelle="Identifiant du Propriétaire *">
              <SaisieIdentifiant
                id={`${ids}-identifiant`}
                value={brouillon.identifiant}
                onSaisie={(v) => setBrouillon((b) => ({ ...b, identifiant: v }))}
                disabled={occupe}
              />
            </ChampAcces>
            <ChampAcces id={`${ids}-pin`} libelle="Code PIN personnel (6 chiffres) *">
              <SaisiePin
                id={`${ids}-pin`}
                autoComplete="new-password"
                value={pin}
                onSaisie={(v) => setPin(filtrerPin(v))}
                disabled={occupe}
              />
            </ChampAcces>
            <ChampAcces id={`${ids}-pays`} libelle="Pays et devise (CFA / RDC hors ligne) *">
              <select id={`${ids}-pays`} value={brouillon.paysCode} onChange={changer('paysCode')} disabled={occupe}>
                {PAYS.map((p) => (
                  <option key={p.code} value={p.code}>
                    {optionPays(p)}
                  </option>
                ))}
              </select>
            </ChampAcces>
          </div>
        ) : (
          <div className="assistant-etape assistant-grille">
            <div className="assistant-ligne">
              {champ('nomOrganisme', 'Nom de votre structure', 'etendu', 65)}
              {champ('villeSignature', 'Ville de signature', 'modere', 35)}
            </div>
            <div className="assistant-ligne">
              {champ('signataireNom', 'Nom complet du signataire', 'etendu', 60)}
              {champ('signataireFonction', 'Fonction du signataire', 'genereux', 40)}
            </div>
          </div>
        )}

        <p className="acces-erreur" role="alert">
          {erreur}
        </p>
        <p className="acces-statut" role="status">
          {occupe ? 'Création du compte sécurisé…' : ''}
        </p>

        <div className="assistant-boutons">
          {brouillon.etape === 1 ? (
            <button type="button" className="bouton" onClick={() => allerA(2)} disabled={occupe}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" className="bouton" onClick={() => allerA(1)} disabled={occupe}>
              Précédent
            </button>
          )}
          <button type="submit" className="bouton bouton-principal" disabled={occupe}>
            Créer le compte et démarrer
          </button>
        </div>
      </form>
    </main>
  );
}
