// What the controller keeps for the encrypted backup, the sync packages and the
// pending conflicts, and what each of their components reports back. The
// screens render the components; this file decides what their results change.
import { accesEchanges, type AccesEchanges } from '../../exchange/acces-base';
import type { SignalProgression } from '../../exchange/cadence';
import {
  ajouterConflits,
  retirerConflit,
  type Arbitrage,
  type Conflit,
  type ResultatResolution,
} from '../../exchange/conflits/conflit';
import { depotConflitsBase, MESSAGE_CONFLITS_NON_GARDES, type DepotConflits } from '../../exchange/conflits/depot-conflits';
import { resoudreConflit, type DependancesResolution } from '../../exchange/conflits/resolution';
import type { EnregistreurFichier } from '../../exchange/resultat-fichier';
import { exporterSauvegarde, restaurerSauvegarde, type IssueSauvegarde } from '../../exchange/sauvegarde/operations-sauvegarde';
import type { IssueTerminee } from '../../exchange/sauvegarde/dialogue-sauvegarde';
import type { ResultatBoutonPaquet } from '../../exchange/sync/boutons-paquet';
import { exporterPaquetSync, importerPaquetSync } from '../../exchange/sync/operations-sync';
import { fusionnerStructure } from '../../core/structure';
import { paysParCode } from '../../core/pays';
import { enregistrerFichier } from '../../platform/enregistrer-fichier';
import type { Controleur } from './controleur';
import { definirMessageEquipe } from './etat-equipe';

/** The backup dialog: closed, export, or restore of a file already read. */
export type DialogueSauvegardeOuvert = null | { mode: 'export' } | { mode: 'restauration'; fichier: Uint8Array };

/** What the exchange operations reach; tests hand in their own. */
export interface DependancesEchanges {
  acces: AccesEchanges;
  enregistrerFichier: EnregistreurFichier;
  /** The secondary client's Wi-Fi conflict hand-off, once it exists. */
  resoudreWifi?: DependancesResolution['resoudreWifi'];
  /** Where pending conflicts are kept: the store on the principal, the browser on a phone. */
  conflits: DepotConflits;
}

const dependances = new WeakMap<Controleur, DependancesEchanges>();

export function definirDependancesEchanges(c: Controleur, deps: Partial<DependancesEchanges>): void {
  dependances.set(c, { ...dependancesEchanges(c), ...deps });
}

function dependancesEchanges(c: Controleur): DependancesEchanges {
  let d = dependances.get(c);
  if (!d) dependances.set(c, (d = { acces: accesEchanges(c.base), enregistrerFichier, conflits: depotConflitsBase(c.base) }));
  return d;
}

// ---- backup ------------------------------------------------------------------

export function ouvrirSauvegarde(c: Controleur, dialogue: Exclude<DialogueSauvegardeOuvert, null>): void {
  c.magasin.modifier({ dialogueSauvegarde: dialogue, sauvegardeOccupee: false });
}

export function fermerSauvegarde(c: Controleur): void {
  // Dropping the dialogue drops the file's bytes with it.
  c.magasin.modifier({ dialogueSauvegarde: null, sauvegardeOccupee: false });
}

/** While the work runs, the back action leaves the dialog open. */
export function sauvegardeOccupee(c: Controleur, occupee: boolean): void {
  c.magasin.modifier({ sauvegardeOccupee: occupee });
}

/** The work of the open dialog with the typed passphrase. */
export function executerSauvegarde(c: Controleur, phrase: string, progression: SignalProgression): Promise<IssueSauvegarde> {
  const dialogue = c.etat.dialogueSauvegarde;
  const { acces, enregistrerFichier: enregistrer } = dependancesEchanges(c);
  const utilisateur = c.utilisateur;
  if (dialogue?.mode === 'restauration') {
    return restaurerSauvegarde(dialogue.fichier, phrase, { acces, utilisateur }, progression);
  }
  const structure = c.etat.structure as unknown as Record<string, unknown>;
  return exporterSauvegarde(phrase, { acces, utilisateur, structure, enregistrerFichier: enregistrer }, progression);
}

export function sauvegardeTerminee(c: Controleur, issue: IssueTerminee): void {
  const changement: Parameters<Controleur['magasin']['modifier']>[0] = {
    dialogueSauvegarde: null,
    sauvegardeOccupee: false,
    messageParametres: { texte: issue.message, erreur: !issue.ok },
  };
  if (issue.structure) {
    const structure = fusionnerStructure(issue.structure);
    Object.assign(changement, { structure, telephoneInvitation: `${paysParCode(structure.paysCode).indicatif} ` });
  }
  c.magasin.modifier(changement);
  // The record source drops its lists on the restore's bulk writes; the counts follow.
  void c.recompter();
}

// ---- sync packages -------------------------------------------------------------

export function exporterPaquet(c: Controleur, progression: SignalProgression): Promise<ResultatBoutonPaquet> {
  const { acces, enregistrerFichier: enregistrer } = dependancesEchanges(c);
  return exporterPaquetSync({ acces, utilisateur: c.utilisateur, enregistrerFichier: enregistrer }, progression);
}

export function importerPaquet(
  c: Controleur,
  fichier: Uint8Array,
  progression: SignalProgression,
): Promise<ResultatBoutonPaquet> {
  const { acces } = dependancesEchanges(c);
  return importerPaquetSync(fichier, { acces, utilisateur: c.utilisateur }, progression);
}

export function paquetTermine(c: Controleur, r: ResultatBoutonPaquet): void {
  definirMessageEquipe(c, { texte: r.message, erreur: !r.ok });
  if (r.conflits?.length) void ajouterConflitsEnAttente(c, r.conflits);
  void c.recompter();
}

// ---- conflicts -----------------------------------------------------------------

/** The kept conflicts, read back at start-up (principal) or session start (phone); none on a failed read. */
export async function lireConflitsEnAttente(c: Controleur): Promise<Conflit[]> {
  try {
    return await dependancesEchanges(c).conflits.lire();
  } catch {
    return [];
  }
}

export async function chargerConflits(c: Controleur): Promise<void> {
  const conflits = await lireConflitsEnAttente(c);
  c.magasin.modifier({ conflits });
}

/**
 * New conflicts show at once with the dialog open, and are kept. False when
 * they could not be kept: the caller then holds on to what it would drop.
 */
export async function ajouterConflitsEnAttente(c: Controleur, nouveaux: readonly Conflit[]): Promise<boolean> {
  if (nouveaux.length === 0) return true;
  c.magasin.modifier((e) => ({ conflits: ajouterConflits(e.conflits, nouveaux), dialogueConflits: true }));
  try {
    await dependancesEchanges(c).conflits.ajouter(nouveaux);
    return true;
  } catch {
    definirMessageEquipe(c, { texte: MESSAGE_CONFLITS_NON_GARDES, erreur: true });
    return false;
  }
}

/** The frame's badge: the dialog opens on the first pending conflict. */
export function ouvrirConflits(c: Controleur): void {
  if (c.etat.conflits.length > 0) c.magasin.modifier({ dialogueConflits: true });
}

/** Settles one conflict; once its result is written it leaves the kept list and the team line says so. */
export async function resoudre(c: Controleur, conflit: Conflit, arbitrage: Arbitrage): Promise<ResultatResolution> {
  const { acces, resoudreWifi, conflits: depot } = dependancesEchanges(c);
  const r = await resoudreConflit(conflit, arbitrage, { acces, utilisateur: c.utilisateur, resoudreWifi });
  if (!r.ok) return r;
  try {
    await depot.retirer(conflit);
  } catch {
    // The result is written: a conflict left in the kept list comes back at the next start, and settling it again loses nothing.
  }
  c.magasin.modifier((e) => {
    const conflits = retirerConflit(e.conflits, conflit);
    return { conflits, dialogueConflits: e.dialogueConflits && conflits.length > 0 };
  });
  definirMessageEquipe(c, { texte: r.message, erreur: false });
  void c.recompter();
  return r;
}

/** "Reporter", Escape or the back action: the dialog closes, the conflicts stay kept and the badge shows them. */
export function reporterConflits(c: Controleur): void {
  c.magasin.modifier({ dialogueConflits: false });
}
