import type { BaseLocale } from '../core/base-locale';
import type { Fiche, Tombstone } from '../core/types-base';
import type { ActionJournal } from '../core/journal';
import { appliquerPaquetRecu, lireFiches, placerFicheArbitree, placerFichesRecues, type TableRecue } from '../core/fiches';
import { appliquerTombstones, lireTombstones } from '../core/tombstones';
import { restaurerDonnees, type OptionsRestauration, type ResultatRestauration } from '../core/restauration';

// Every record-store call of backups, sync packages and conflicts, in one
// place: the exchange features can be pointed at another source of records
// by handing them another implementation of this interface.

export interface AccesEchanges {
  /** Every record of a module table, training records included. */
  lireTable(table: string): Promise<Fiche[]>;
  lireTombstones(): Promise<Tombstone[]>;
  appliquerTombstones(liste: readonly unknown[], utilisateur: string): Promise<number>;
  placerFichesRecues(table: string, fiches: readonly Fiche[]): Promise<void>;
  /** A received package, all or nothing; the number of records its tombstones deleted. */
  appliquerPaquetRecu(
    tombstones: readonly unknown[],
    tables: readonly TableRecue[],
    utilisateur: string,
    entree: (supprimes: number) => { cible: string; details: string },
  ): Promise<number>;
  placerFicheArbitree(
    table: string,
    fiche: Fiche,
    utilisateur: string,
    action: Extract<ActionJournal, `CONFLIT_RESOLU_${string}`>,
  ): Promise<void>;
  restaurerDonnees(donnees: unknown, utilisateur: string, options?: OptionsRestauration): Promise<ResultatRestauration>;
}

export function accesEchanges(base: BaseLocale): AccesEchanges {
  return {
    lireTable: (table) => lireFiches(base, table),
    lireTombstones: () => lireTombstones(base),
    appliquerTombstones: (liste, utilisateur) => appliquerTombstones(base, liste, utilisateur),
    placerFichesRecues: (table, fiches) => placerFichesRecues(base, table, fiches),
    appliquerPaquetRecu: (tombstones, tables, utilisateur, entree) =>
      appliquerPaquetRecu(base, tombstones, tables, utilisateur, entree),
    placerFicheArbitree: (table, fiche, utilisateur, action) => placerFicheArbitree(base, table, fiche, utilisateur, action),
    restaurerDonnees: (donnees, utilisateur, options) => restaurerDonnees(base, donnees, utilisateur, options),
  };
}
