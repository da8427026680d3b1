// Dialog shown while a navigation waits behind a form with unsaved changes.
import { Dialogue } from '../../ui/dialogue';
import { useControleur } from './contexte';

export function GardeNavigation() {
  const c = useControleur();
  return (
    <Dialogue
      nomAccessible="Quitter le formulaire en cours"
      titre="Modifications non enregistrées"
      onFermer={() => c.continuerSaisie()}
      actions={
        <>
          <button type="button" className="bouton bouton-principal" onClick={() => c.continuerSaisie()}>
            Continuer la saisie
          </button>
          <button type="button" className="bouton bouton-danger" onClick={() => c.quitterSansEnregistrer()}>
            Quitter sans enregistrer
          </button>
        </>
      }
    >
      <p>
        Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou
        quitter sans enregistrer ?
      </p>
    </Dialogue>
  );
}
