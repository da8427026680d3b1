import Dexie, { type DexieOptions, type Table } from 'dexie';
import type { CompteStocke, EntreeCle, EntreeJournal, Fiche, FicheEntree, ResultatFormation, Tombstone } from './types-base';
import { NOM_BASE, VERSION_BASE, schemaBase } from './schema';
import { MODULES } from './modules/liste-modules';
import { enregistrerFiche, lireFiches, supprimerFiches } from './fiches';
import { appliquerTombstones, fusionnerTombstones, lireTombstones } from './tombstones';
import { effacerExemples, genererExemples } from './exemples';
import { restaurerDonnees, type ResultatRestauration } from './restauration';
import { journaliser, lireJournalRecent, verifierJournal, type ActionJournal, type ResultatVerification } from './journal';
import { lireStructure, type Structure } from './structure';
import { effacerJetons, middlewareJetons } from './jetons-tables';

export { sha256Hex } from '../platform/sha256';

/**
 * The interface's single database. The schema is declared from the module
 * definitions at every start, always as version 1. The methods are the
 * operations other features call; each lives in its own file.
 */
export class BaseLocale extends Dexie {
  comptes!: Table<CompteStocke, string>;
  parametres!: Table<EntreeCle, string>;
  journal!: Table<EntreeJournal, string>;
  meta!: Table<EntreeCle, string>;
  formation!: Table<ResultatFormation, string>;

  constructor(nom: string = NOM_BASE, options?: DexieOptions) {
    super(nom, options);
    this.version(VERSION_BASE).stores(schemaBase(MODULES));
    // Every write of a module table moves its mark; a database created anew
    // (first start, or after it was deleted) keeps no mark of an older one.
    this.use(middlewareJetons(nom));
    this.on('populate', () => effacerJetons(nom));
  }

  enregistrerFiche(
    table: string,
    fiche: FicheEntree,
    utilisateur: string,
    formation = false,
    operationDistante?: string,
  ): Promise<Fiche> {
    return enregistrerFiche(this, table, fiche, utilisateur, formation, operationDistante);
  }
  supprimerFiches(table: string, ids: readonly unknown[], utilisateur: string, operationDistante?: string): Promise<number> {
    return supprimerFiches(this, table, ids, utilisateur, operationDistante);
  }
  lireFiches(table: string, options?: { formation?: boolean }): Promise<Fiche[]> {
    return lireFiches(this, table, options);
  }
  lireTombstones(): Promise<Tombstone[]> {
    return lireTombstones(this);
  }
  fusionnerTombstones(liste: readonly unknown[]): Promise<Tombstone[]> {
    return fusionnerTombstones(this, liste);
  }
  appliquerTombstones(liste: readonly unknown[], utilisateur: string): Promise<number> {
    return appliquerTombstones(this, liste, utilisateur);
  }
  genererExemples(utilisateur: string): Promise<number> {
    return genererExemples(this, utilisateur);
  }
  effacerExemples(utilisateur: string): Promise<number> {
    return effacerExemples(this, utilisateur);
  }
  restaurerDonnees(donnees: unknown, utilisateur: string): Promise<ResultatRestauration> {
    return restaurerDonnees(this, donnees, utilisateur);
  }
  journaliser(utilisateur: string, action: ActionJournal, cible: string, details: string): Promise<EntreeJournal> {
    return journaliser(this, utilisateur, action, cible, details);
  }
  verifierJournal(): Promise<ResultatVerification> {
    return verifierJournal(this);
  }
  lireJournalRecent(max?: number): Promise<EntreeJournal[]> {
    return lireJournalRecent(this, max);
  }
  lireStructure(): Promise<Structure> {
    return lireStructure(this);
  }
}

let instance: BaseLocale | undefined;

/** The page's database object, created on first use and kept for the page's life. */
export function baseLocale(): BaseLocale {
  instance ??= new BaseLocale();
  return instance;
}

export const MESSAGE_BASE_INDISPONIBLE =
  'Impossible d’ouvrir la base de données de cet appareil. Fermez puis relancez KORVEL Vestora\u00a0; si le problème persiste, libérez de l’espace disque.';

export type OuvertureBase = { ok: true; base: BaseLocale } | { ok: false; message: string };

/** Opens the database before the controller starts; a refusal comes back as a message. */
export async function ouvrirBaseLocale(): Promise<OuvertureBase> {
  const base = baseLocale();
  try {
    await base.open();
    return { ok: true, base };
  } catch {
    return { ok: false, message: MESSAGE_BASE_INDISPONIBLE };
  }
}
