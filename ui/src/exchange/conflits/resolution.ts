import type { AccesEchanges } from '../acces-base';
import { texteErreur } from '../resultat-fichier';
import { versionDe, type ChoixConflit, type Conflit, type ResultatResolution } from './conflit';
import type { Fiche } from '../../core/types-base';
import { nouvelUuid } from '../../platform/aleatoire';
import { horodatageIso } from '../../platform/horloge';

// Settling one conflict. The caller removes it from the pending list when the
// result is ok; on failure it stays first and the dialog can try again.

export interface DependancesResolution {
  acces: AccesEchanges;
  /** Login of the current user, or "proprietaire". */
  utilisateur: string;
  maintenant?: () => number;
  /**
   * On a secondary device holding a session: settles a Wi-Fi conflict with the
   * principal (forced upsert for "local", queue clean-up, snapshot reload).
   */
  resoudreWifi?: (conflit: Conflit, choix: ChoixConflit) => Promise<ResultatResolution>;
}

/** The version to store: the chosen one, above both versions, as a new write. */
export function versionArbitree(conflit: Conflit, choix: ChoixConflit, maintenantIso: string, opUuid: string): Fiche {
  const choisie = choix === 'local' ? conflit.local : conflit.distant;
  return {
    ...choisie,
    id: conflit.id,
    version_enregistrement: Math.max(versionDe(conflit.local), versionDe(conflit.distant)) + 1,
    op_uuid: opUuid,
    modifie_le: maintenantIso,
  };
}

export async function resoudreConflit(
  conflit: Conflit,
  choix: ChoixConflit,
  deps: DependancesResolution,
): Promise<ResultatResolution> {
  if (conflit.source === 'wifi' && deps.resoudreWifi) return deps.resoudreWifi(conflit, choix);
  const fiche = versionArbitree(conflit, choix, horodatageIso((deps.maintenant ?? Date.now)()), nouvelUuid());
  try {
    await deps.acces.placerFicheArbitree(
      conflit.table,
      fiche,
      deps.utilisateur,
      choix === 'local' ? 'CONFLIT_RESOLU_LOCAL' : 'CONFLIT_RESOLU_DISTANT',
    );
  } catch (e) {
    const texte = texteErreur(e);
    return { ok: false, message: `La version choisie n’a pas pu être enregistrée${texte ? `\u00a0: ${texte}` : '.'}` };
  }
  const debut = conflit.id.slice(0, 10);
  return {
    ok: true,
    message:
      choix === 'local'
        ? `Conflit résolu sur ${debut} (version locale conservée).`
        : `Conflit résolu sur ${debut} (version distante appliquée).`,
  };
}
