import type { AccesEchanges } from '../acces-base';
import { texteErreur } from '../resultat-fichier';
import { versionDe, type Arbitrage, type Conflit, type Cote, type ResultatResolution } from './conflit';
import { analyserConflit, champsAChoisir, ficheFusionnee, origineResultat } from './fusion';
import { libelleFicheConflit } from './comparaison';
import type { Fiche } from '../../core/types-base';
import { nouvelUuid } from '../../platform/aleatoire';
import { horodatageIso } from '../../platform/horloge';

// Settling one conflict: the result is written once, as a new version. The
// caller removes the conflict from the pending list when the result is ok; on
// failure it stays first and the dialog can try again.

export interface DependancesResolution {
  acces: AccesEchanges;
  /** Login of the current user, or "proprietaire". */
  utilisateur: string;
  maintenant?: () => number;
  /**
   * On a secondary device holding a session: settles a Wi-Fi conflict with the
   * principal. `fiche` is sent forced; null sends nothing (the principal's
   * version stays). The record's queued changes go either way. A success
   * carries no message (this side words it), a refusal its own.
   */
  resoudreWifi?: (conflit: Conflit, fiche: Fiche | null) => Promise<ResultatResolution>;
}

/** How a conflict ended: one side whole, a mix of both, or this device's change dropped. */
export type IssueArbitrage = Cote | 'fusion' | 'abandon';

const ACTIONS = {
  local: 'CONFLIT_RESOLU_LOCAL',
  distant: 'CONFLIT_RESOLU_DISTANT',
  fusion: 'CONFLIT_RESOLU_FUSION',
  abandon: 'CONFLIT_RESOLU_ABANDON',
} as const;

/** The settled content and how it came: the other version whole when nothing of this device's stays. */
export function resultatArbitrage(conflit: Conflit, arbitrage: Arbitrage): { contenu: Fiche; issue: IssueArbitrage } {
  if (arbitrage.type === 'abandon') return { contenu: conflit.distant, issue: 'abandon' };
  const champs = analyserConflit(conflit.local, conflit.distant, conflit.base);
  if (champsAChoisir(champs).some((cle) => !arbitrage.choix[cle])) throw new Error('Un champ en conflit est sans choix.');
  const issue = origineResultat(champs, arbitrage.choix);
  const contenu = issue === 'distant' ? conflit.distant : ficheFusionnee(conflit.local, conflit.distant, champs, arbitrage.choix);
  return { contenu, issue };
}

/** The version to store: the settled content, above both versions, as a new write. */
export function versionArbitree(conflit: Conflit, contenu: Fiche, maintenantIso: string, opUuid: string): Fiche {
  return {
    ...contenu,
    id: conflit.id,
    version_enregistrement: Math.max(versionDe(conflit.local), versionDe(conflit.distant)) + 1,
    op_uuid: opUuid,
    modifie_le: maintenantIso,
  };
}

export function messageResolution(conflit: Conflit, issue: IssueArbitrage): string {
  const debut = `Conflit réglé pour ${libelleFicheConflit(conflit)}\u00a0:`;
  const autre = conflit.source === 'wifi' ? 'la version de l’appareil principal' : 'la version du paquet';
  if (issue === 'local') return `${debut} votre version est conservée.`;
  if (issue === 'distant') return `${debut} ${autre} est appliquée.`;
  if (issue === 'fusion') return `${debut} les deux versions sont fusionnées.`;
  return `${debut} votre modification est abandonnée.`;
}

export async function resoudreConflit(
  conflit: Conflit,
  arbitrage: Arbitrage,
  deps: DependancesResolution,
): Promise<ResultatResolution> {
  let resultat: ReturnType<typeof resultatArbitrage>;
  try {
    resultat = resultatArbitrage(conflit, arbitrage);
  } catch {
    return { ok: false, message: 'Choisissez une valeur pour chaque champ en conflit.' };
  }
  const { contenu, issue } = resultat;
  if (conflit.source === 'wifi' && deps.resoudreWifi) {
    const envoi = issue === 'distant' || issue === 'abandon' ? null : contenu;
    const r = await deps.resoudreWifi(conflit, envoi);
    return r.ok && !r.message ? { ok: true, message: messageResolution(conflit, issue) } : r;
  }
  const fiche = versionArbitree(conflit, contenu, horodatageIso((deps.maintenant ?? Date.now)()), nouvelUuid());
  try {
    await deps.acces.placerFicheArbitree(conflit.table, fiche, deps.utilisateur, ACTIONS[issue]);
  } catch (e) {
    const texte = texteErreur(e);
    return { ok: false, message: `Le résultat n’a pas pu être enregistré${texte ? `\u00a0: ${texte}` : '.'}` };
  }
  return { ok: true, message: messageResolution(conflit, issue) };
}
