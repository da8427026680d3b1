// Application root: the controller decides which entry screen stands (loading,
// join, first-run assistant, PIN lock) or the workspace.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { baseLocale, type BaseLocale } from '../core/base-locale';
import type { Controleur } from './controleur/controleur';
import { FournisseurControleur, useControleur, useEtat } from './controleur/contexte';
import { EVENEMENT_RETOUR } from './controleur/controleur';
import { TEXTE_CHARGEMENT } from './controleur/constantes';
import { quelEcran } from './controleur/etat';
import { useClavierOuvert, useDisposition } from '../ui/disposition';
import { EnTete } from './cadre/en-tete';
import { EspaceTravail } from './cadre/espace-travail';
import { AssistantDemarrage } from '../access/assistant-demarrage';
import { EcranVerrouillage } from '../access/ecran-verrouillage';
import { creerProprietaire } from '../access/identifiants';
import { RAISONS_WIFI, useVerrouillageInactivite } from '../access/session';
import { DELAI_SESSION_WIFI_MS } from '../access/identifiants';
import type { Structure } from '../core/structure';
import { EcranRejoindre } from '../lan/secondaire/rejoindre/ecran-rejoindre';
import type { SessionSecondaire } from '../lan/secondaire/session-secondaire';
import { BandeauSecondaire } from './cadre/bandeaux';
import { choisirControleur, secondaireDe } from './controleur/etat-secondaire';

function Racine() {
  const c = useControleur();
  const e = useEtat();
  const vue = quelEcran(e);
  const definirTelephone = useCallback((t: boolean) => c.definirTelephone(t), [c]);
  const disposition = useDisposition(definirTelephone);
  useClavierOuvert();

  useEffect(() => {
    const retour = () => c.traiterRetour();
    window.addEventListener(EVENEMENT_RETOUR, retour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, retour);
  }, [c]);

  useVerrouillageInactivite({
    actif: vue === 'espace' && !e.secondaire && e.compte !== null,
    onVerrouiller: (raison) => c.verrouiller(raison),
  });
  // A secondary device signs out after 5 idle minutes instead of locking.
  useVerrouillageInactivite({
    actif: vue === 'espace' && e.secondaire && e.compte !== null,
    delaiMs: DELAI_SESSION_WIFI_MS,
    raisons: RAISONS_WIFI,
    onVerrouiller: (raison) => c.verrouiller(raison),
  });
  const secondaire = secondaireDe(c);

  const terminerAssistant = async (r: { identifiant: string; pin: string; structure: Structure }) => {
    try {
      const compte = await creerProprietaire(r.identifiant, r.pin, r.structure, c.base);
      await c.apresInitialisation(compte, r.structure);
    } catch (err) {
      return err instanceof Error && err.message ? err.message : 'Le compte Propriétaire n’a pas pu être créé. Réessayez.';
    }
  };

  switch (vue) {
    case 'chargement':
      return (
        <main className="chargement" aria-busy={!e.erreurDemarrage}>
          <p role={e.erreurDemarrage ? 'alert' : undefined}>{e.erreurDemarrage || TEXTE_CHARGEMENT}</p>
        </main>
      );
    case 'rejoindre':
      return (
        <>
          <EnTete disposition={disposition} minimal />
          {secondaire && (
            <EcranRejoindre
              client={secondaire.client}
              codeInvitation={secondaire.detection.codeInvitation}
              appNom={secondaire.detection.app_nom}
              structureNom={secondaire.detection.structure_nom}
              messageDepart={e.messageDemarrage}
              onConnecte={(session) => void secondaire.session.ouvrir(session)}
            />
          )}
        </>
      );
    case 'assistant':
      return (
        <>
          <EnTete disposition={disposition} minimal />
          <AssistantDemarrage onTerminer={terminerAssistant} />
        </>
      );
    case 'verrouillage':
      return (
        <>
          <EnTete disposition={disposition} minimal />
          <EcranVerrouillage
            comptes={e.comptes}
            raison={e.raisonVerrou}
            onConnecte={(compte) => c.ouvrirSession(compte)}
            onEchec={(compte, echecs) => void c.echecConnexion(compte, echecs)}
          />
        </>
      );
    default:
      return (
        <EspaceTravail
          disposition={disposition}
          bandeauSecondaire={secondaire && <BandeauConnecte session={secondaire.session} />}
        />
      );
  }
}

/** The secondary banner, following the session's queue and online state. */
function BandeauConnecte({ session }: { session: SessionSecondaire }) {
  const abonner = useCallback((f: () => void) => session.abonner(f), [session]);
  const lire = useCallback(() => session.etat, [session]);
  const etat = useSyncExternalStore(abonner, lire, lire);
  return <BandeauSecondaire enAttente={etat.file.length} enLigne={etat.enLigne} onSynchroniser={() => session.synchroniser()} />;
}

/**
 * The page first asks whether it is a secondary device served by a
 * principal; the controller follows from the answer.
 */
export function App({ base, controleur: donne }: { base?: BaseLocale; controleur?: Controleur }) {
  const [controleur, setControleur] = useState<Controleur | null>(donne ?? null);
  // One choice per page: a second secondary session would replay the same queue.
  const choix = useRef<ReturnType<typeof choisirControleur> | null>(null);
  useEffect(() => {
    if (donne) {
      // A secondary device's controller was started on the principal's records already.
      if (!secondaireDe(donne)) void donne.demarrer();
      return;
    }
    let vivant = true;
    choix.current ??= choisirControleur(base ?? baseLocale());
    void choix.current.then(({ controleur: c, secondaire }) => {
      if (!vivant) return;
      setControleur(c);
      if (!secondaire) void c.demarrer();
    });
    return () => {
      vivant = false;
    };
  }, [donne, base]);
  if (!controleur) {
    return (
      <main className="chargement" aria-busy>
        <p>{TEXTE_CHARGEMENT}</p>
      </main>
    );
  }
  return (
    <FournisseurControleur controleur={controleur}>
      <Racine />
    </FournisseurControleur>
  );
}
