import type { AccesEchanges } from '../acces-base';
import type { EnregistreurFichier } from '../resultat-fichier';
import { texteErreur } from '../resultat-fichier';
import { Cadence, type SignalProgression } from '../cadence';
import { lireJsonParTranches } from '../json-par-tranches';
import { nomFichierSauvegarde, TYPE_JSON } from '../noms-fichiers';
import { chiffrerSauvegarde, dechiffrerSauvegarde, MEMBRES_OCTETS, phraseAssezLongue } from './chiffrement';
import { enveloppeEnParties } from './fichier-sauvegarde';
import { IDENTIFIANT_APPLICATION } from '../../core/schema';
import { TABLES_MODULES } from '../../core/modules/liste-modules';
import { horodatageIso } from '../../platform/horloge';

// The two actions of the backup dialog, from the passphrase to the message.

export const MESSAGES_SAUVEGARDE = Object.freeze({
  phraseCourte: 'La phrase secrète doit contenir au moins 6 caractères.',
  echecExport: 'Échec de la sauvegarde.',
  restaurationInvalide: 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.',
});

/**
 * How an action ends: the dialog stays open with an error, or closes and the
 * settings screen shows the message (with the restored settings, if any).
 */
export type IssueSauvegarde =
  | { fermer: false; erreur: string }
  | { fermer: true; ok: boolean; message: string; structure?: Record<string, unknown> };

export interface DependancesSauvegarde {
  acces: AccesEchanges;
  /** Login of the current user, or "proprietaire". */
  utilisateur: string;
  /** The organisation settings in use. */
  structure: Record<string, unknown>;
  enregistrerFichier: EnregistreurFichier;
  maintenant?: () => number;
  /** Tests only. */
  iterations?: number;
}

export async function construireContenuSauvegarde(
  acces: AccesEchanges,
  structure: Record<string, unknown>,
  ms: number,
): Promise<Record<string, unknown>> {
  const contenu: Record<string, unknown> = {
    application: IDENTIFIANT_APPLICATION,
    exporte_le: horodatageIso(ms),
    structure,
  };
  for (const table of TABLES_MODULES) contenu[table] = await acces.lireTable(table);
  return contenu;
}

// Its own function: the records read are unreachable once encrypted, so the
// memory is free again before the file's text is built.
async function lireEtChiffrer(
  phrase: string,
  deps: DependancesSauvegarde,
  ms: number,
  cadence: Cadence,
  progression?: SignalProgression,
) {
  progression?.({ etape: 'Lecture des fiches…' });
  const contenu = await construireContenuSauvegarde(deps.acces, deps.structure, ms);
  return chiffrerSauvegarde(contenu, phrase, { iterations: deps.iterations, progression, cadence });
}

export async function exporterSauvegarde(
  phrase: string,
  deps: DependancesSauvegarde,
  progression?: SignalProgression,
): Promise<IssueSauvegarde> {
  if (!phraseAssezLongue(phrase)) return { fermer: false, erreur: MESSAGES_SAUVEGARDE.phraseCourte };
  const ms = (deps.maintenant ?? Date.now)();
  const cadence = new Cadence();
  let fichier: Uint8Array[];
  try {
    const enveloppe = await lireEtChiffrer(phrase, deps, ms, cadence, progression);
    fichier = await enveloppeEnParties(enveloppe, {
      cadence,
      progression: (fraction) => progression?.({ etape: 'Écriture du fichier…', fraction }),
    });
  } catch (e) {
    return { fermer: false, erreur: texteErreur(e) || MESSAGES_SAUVEGARDE.echecExport };
  }
  progression?.({ etape: 'Enregistrement du fichier…', fraction: 0 });
  const sauve = await deps.enregistrerFichier(nomFichierSauvegarde(ms), TYPE_JSON, fichier, false, {
    progression: (fraction) => progression?.({ etape: 'Enregistrement du fichier…', fraction }),
  });
  return {
    fermer: true,
    ok: sauve.ok,
    message: sauve.ok ? `Sauvegarde chiffrée AES-256-GCM créée. ${sauve.message}` : sauve.message,
  };
}

/** `fichier`: the chosen file's bytes (or its text). */
export async function restaurerSauvegarde(
  fichier: string | Uint8Array,
  phrase: string,
  deps: Pick<DependancesSauvegarde, 'acces' | 'utilisateur'>,
  progression?: SignalProgression,
): Promise<IssueSauvegarde> {
  if (!phraseAssezLongue(phrase)) return { fermer: false, erreur: MESSAGES_SAUVEGARDE.phraseCourte };
  const cadence = new Cadence();
  try {
    const enveloppe = await lireJsonParTranches(fichier, {
      membresOctets: MEMBRES_OCTETS,
      cadence,
      progression: (fraction) => progression?.({ etape: 'Lecture du fichier…', fraction }),
    });
    const contenu = await dechiffrerSauvegarde(enveloppe, phrase, { progression, cadence });
    const r = await deps.acces.restaurerDonnees(contenu, deps.utilisateur, {
      progression: (faites, total) =>
        progression?.({ etape: 'Restauration des fiches…', fraction: total > 0 ? faites / total : 1 }),
    });
    const issue: IssueSauvegarde = {
      fermer: true,
      ok: true,
      message: `Sauvegarde restaurée : ${r.tablesRestaurees} module(s), ${r.lignesRestaurees} fiche(s).`,
    };
    if (r.structure) issue.structure = r.structure;
    return issue;
  } catch {
    return { fermer: false, erreur: MESSAGES_SAUVEGARDE.restaurationInvalide };
  }
}
