// Application root: the controller decides which entry screen stands (loading,
// join, first-run assistant, PIN lock) or the workspace.
import { useCallback, useEffect, useState } from 'react';
import { baseLocale, type BaseLocale } from '../core/base-locale';
import { Controleur } from './controleur/controleur';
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
import { useVerrouillageInactivite } from '../access/session';
import type { Structure } from '../core/structure';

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

  const terminerAssistant = async (r: { identifiant: string; pin: string; structure: Structure }) => {
    try {
      const compte = await creerProprietaire(r.identifiant, r.pin, r.structure, c.base);
      await c.apresInitialisation(compte, r.structure);
    } catch (err) {
      return err instanceof Error && err.message ? err.message : "Le compte Propriétaire n'a pas pu être créé. Réessayez.";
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
      // The join screen of a secondary device takes this place.
      return <EnTete disposition={disposition} minimal />;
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
          <EcranVerrouillage comptes={e.comptes} raison={e.raisonVerrou} onConnecte={(compte) => c.ouvrirSession(compte)} />
        </>
      );
    default:
      return <EspaceTravail disposition={disposition} />;
  }
}

export function App({ base, controleur: donne }: { base?: BaseLocale; controleur?: Controleur }) {
  const [controleur] = useState(() => donne ?? new Controleur(base ?? baseLocale()));
  useEffect(() => {
    void controleur.demarrer();
  }, [controleur]);
  return (
    <FournisseurControleur controleur={controleur}>
      <Racine />
    </FournisseurControleur>
  );
}
