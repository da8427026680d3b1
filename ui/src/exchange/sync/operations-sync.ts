import type { AccesEchanges } from '../acces-base';
import type { EnregistreurFichier } from '../resultat-fichier';
import { Base64Progressif } from '../base64-progressif';
import { Cadence, type SignalProgression } from '../cadence';
import type { Conflit } from '../conflits/conflit';
import { emettreJsonIndente } from '../json-indente';
import { lireJsonParTranches } from '../json-par-tranches';
import { nomFichierPaquet, TYPE_JSON } from '../noms-fichiers';
import { texteErreur } from '../resultat-fichier';
import { fusionnerPaquet, lirePaquet, VERSION_FORMAT_PAQUET, type Paquet } from './paquet';
import type { Fiche } from '../../core/types-base';
import { TABLES_MODULES } from '../../core/modules/liste-modules';
import { CODE_PRODUIT_FICHIERS } from '../../core/application';
import { nouvelUuid } from '../../platform/aleatoire';
import { horodatageIso } from '../../platform/horloge';

// Export and import of sync packages, from the button to the message.

export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';

export interface DependancesSync {
  acces: AccesEchanges;
  /** Login of the current user, or "proprietaire". */
  utilisateur: string;
  enregistrerFichier: EnregistreurFichier;
  maintenant?: () => number;
  /** Short identifier of the writing device; read by no one. */
  appareil?: string;
}

export interface ResultatExportPaquet {
  ok: boolean;
  message: string;
}

export interface ResultatImportPaquet {
  ok: boolean;
  message: string;
  ajoutes: number;
  remplaces: number;
  supprimes: number;
  /** To append to the pending conflict list. */
  conflits: Conflit[];
}

/** The package of this device: every real record of the five tables and the tombstones. */
export async function construirePaquet(acces: AccesEchanges, ms: number, appareil: string): Promise<Paquet> {
  const tables: Record<string, Fiche[]> = {};
  for (const table of TABLES_MODULES) tables[table] = (await acces.lireTable(table)).filter((f) => f.est_formation !== true);
  return {
    version_format: VERSION_FORMAT_PAQUET,
    appareil_emetteur: appareil,
    genere_le: horodatageIso(ms),
    tables,
    tombstones: await acces.lireTombstones(),
  };
}

/** The package's file content as Base64 of its indented UTF-8 text, built in slices. */
export async function paquetEnBase64(paquet: Paquet, cadence = new Cadence()): Promise<string> {
  const sortie = new Base64Progressif();
  let lot: string[] = [];
  let taille = 0;
  await emettreJsonIndente(
    paquet,
    3,
    (morceau) => {
      lot.push(morceau);
      taille += morceau.length;
      if (taille > 1 << 18) {
        sortie.ajouterTexte(lot.join(''));
        lot = [];
        taille = 0;
      }
    },
    cadence,
  );
  sortie.ajouterTexte(lot.join(''));
  return sortie.terminer();
}

export async function exporterPaquetSync(deps: DependancesSync, progression?: SignalProgression): Promise<ResultatExportPaquet> {
  const ms = (deps.maintenant ?? Date.now)();
  let paquet: Paquet;
  let base64: string;
  try {
    progression?.({ etape: 'Lecture des fiches…' });
    paquet = await construirePaquet(deps.acces, ms, deps.appareil ?? `${CODE_PRODUIT_FICHIERS}-${nouvelUuid().slice(0, 8)}`);
    progression?.({ etape: 'Écriture du paquet…' });
    base64 = await paquetEnBase64(paquet);
  } catch (e) {
    const texte = texteErreur(e);
    return { ok: false, message: `Échec de l’export du paquet de synchronisation${texte ? `\u00a0: ${texte}` : '.'}` };
  }
  progression?.({ etape: 'Enregistrement du fichier…' });
  const sauve = await deps.enregistrerFichier(nomFichierPaquet(ms), TYPE_JSON, base64, false);
  if (!sauve.ok) return { ok: false, message: sauve.message };
  return {
    ok: true,
    message: `Paquet de synchronisation exporté (incluant ${paquet.tombstones.length} suppression(s)). ${sauve.message}`,
  };
}

/** `fichier`: the chosen file's bytes (or its text). */
export async function importerPaquetSync(
  fichier: string | Uint8Array,
  deps: Pick<DependancesSync, 'acces' | 'utilisateur'>,
  progression?: SignalProgression,
): Promise<ResultatImportPaquet> {
  const compte = { ajoutes: 0, remplaces: 0, supprimes: 0 };
  const cadence = new Cadence();
  try {
    const lu = await lireJsonParTranches(fichier, {
      profondeur: 3,
      cadence,
      progression: (fraction) => progression?.({ etape: 'Lecture du paquet…', fraction }),
    });
    const { tables, tombstones } = lirePaquet(lu);
    // The conflicts name the package by the day it was made.
    const genere = (lu as { genere_le?: unknown }).genere_le;
    const origine = typeof genere === 'string' ? { paquet_genere_le: genere } : {};
    progression?.({ etape: 'Application du paquet…' });
    // All or nothing: the merge runs on the records read inside the one
    // transaction; its counts and conflicts stand only once it has committed.
    const conflits: Conflit[] = [];
    const essai = { ajoutes: 0, remplaces: 0 };
    compte.supprimes = await deps.acces.appliquerPaquetRecu(
      tombstones,
      tables.map(([table, recues]) => ({
        table,
        aPlacer: (locales) => {
          const fusion = fusionnerPaquet(locales, recues, table);
          essai.ajoutes += fusion.ajoutes.length;
          essai.remplaces += fusion.remplaces.length;
          conflits.push(...fusion.conflits.map((c) => ({ ...c, ...origine })));
          return [...fusion.ajoutes, ...fusion.remplaces];
        },
      })),
      deps.utilisateur,
      (supprimes) => ({
        cible: typeof genere === 'string' ? `paquet:${genere}` : 'paquet',
        details: `ajoutes=${essai.ajoutes},remplaces=${essai.remplaces},supprimes=${supprimes},conflits=${conflits.length}`,
      }),
    );
    compte.ajoutes = essai.ajoutes;
    compte.remplaces = essai.remplaces;
    return {
      ok: true,
      message: `Synchronisation : ${compte.ajoutes} ajouté(s), ${compte.remplaces} mis à jour, ${compte.supprimes} supprimé(s), ${conflits.length} conflit(s) à arbitrer.`,
      ...compte,
      conflits,
    };
  } catch {
    // Nothing of the package was written.
    return { ok: false, message: MESSAGE_PAQUET_INVALIDE, ajoutes: 0, remplaces: 0, supprimes: 0, conflits: [] };
  }
}
