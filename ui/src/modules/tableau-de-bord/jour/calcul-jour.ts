// The day's blocks computed from the record source's kept lists, in slices
// of a few milliseconds so that the window keeps painting even with tens of
// thousands of orders; a list that has not changed since the last time is not computed
// again (the source hands back the same array until its table changes).
import type { SourceFiches } from '../../../core/source/source';
import type { Fiche } from '../../../core/types-base';
import { dateDuJour } from '../../../platform/horloge';
import {
  accumulateurCaisse, accumulateurEcheances, accumulateurRecouvrement, accumulateurStock, jourLocal,
  type Accumulateur, type ArticleARacheter, type LigneEcheance, type PointDuJour, type PositionCaisse, type Recouvrement,
} from './selection-jour';

export const TABLES_JOUR = {
  commandes: 'commandes_couture',
  clientes: 'clientes_mesures',
  stock: 'stock_mercerie',
  caisse: 'caisse_couture',
} as const;

/** Work done between two pauses: well under the 50 ms that a user feels as a stall. */
const TRANCHE_MS = 8;

/** Lets the page paint and handle input between two slices. */
export function ceder(): Promise<void> {
  return new Promise((r) => {
    // A message is not throttled like nested timers are.
    if (typeof MessageChannel === 'undefined') return void setTimeout(r, 0);
    const canal = new MessageChannel();
    canal.port1.onmessage = () => r();
    canal.port2.postMessage(null);
  });
}

const maintenantMs = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());

let trancheMax = 0;
/** The longest slice run since the last call, in ms (benchmarks). */
export function plusLongueTranche(): number {
  const t = trancheMax;
  trancheMax = 0;
  return t;
}

/** Walks the list in slices; null when the computation was given up. */
export async function parcourir<T>(acc: Accumulateur<T>, fiches: readonly Fiche[], annule: () => boolean = () => false): Promise<T | null> {
  let debut = maintenantMs();
  for (let i = 0; i < fiches.length; i++) {
    acc.ajouter(fiches[i]);
    if ((i & 31) === 31 && maintenantMs() - debut > TRANCHE_MS) {
      trancheMax = Math.max(trancheMax, maintenantMs() - debut);
      await ceder();
      if (annule()) return null;
      debut = maintenantMs();
    }
  }
  const valeur = acc.resultat();
  trancheMax = Math.max(trancheMax, maintenantMs() - debut);
  return valeur;
}

type Bloc<T> = (fiches: readonly Fiche[], maintenant: Date, annule?: () => boolean) => Promise<T | null>;

const memoires: WeakMap<readonly Fiche[], { jour: number; valeur: unknown }>[] = [];

/** Forgets every computed block (benchmarks, a reset of the page's state). */
export function oublierCalculs(): void {
  for (let i = 0; i < memoires.length; i++) memoires[i] = new WeakMap();
}

/** One result per list and day: the source hands back the same array until its table changes. */
function memoise<T>(fabrique: (maintenant: Date) => Accumulateur<T>): Bloc<T> {
  const rang = memoires.push(new WeakMap()) - 1;
  return async (fiches, maintenant, annule) => {
    const jour = jourLocal(maintenant);
    const d = memoires[rang].get(fiches);
    if (d && d.jour === jour) return d.valeur as T;
    const valeur = await parcourir(fabrique(maintenant), fiches, annule);
    if (valeur !== null) memoires[rang].set(fiches, { jour, valeur });
    return valeur;
  };
}

export const blocEcheances: Bloc<LigneEcheance[]> = memoise(accumulateurEcheances);
export const blocRecouvrement: Bloc<Recouvrement> = memoise(() => accumulateurRecouvrement());
export const blocCaisse: Bloc<PositionCaisse> = memoise(accumulateurCaisse);
export const blocStock: Bloc<ArticleARacheter[]> = memoise(() => accumulateurStock());

export interface EtatJour extends Partial<Omit<PointDuJour, 'date'>> {
  date: string;
  clientes?: readonly Fiche[];
  erreur?: string;
}

/**
 * Reads the four tables (real records) and computes the blocks in turn,
 * handing each partial state to `etape`. Returns the complete state.
 */
export async function calculerJour(
  source: SourceFiches,
  etape: (e: EtatJour) => void,
  maintenant: Date = new Date(),
  annule: () => boolean = () => false,
): Promise<EtatJour> {
  let etat: EtatJour = { date: dateDuJour(maintenant) };
  const lire = async (table: string) => {
    const r = await source.lire(table, false);
    if (!r.ok) {
      etat = { ...etat, erreur: r.message };
      return null;
    }
    return r.fiches;
  };
  const pas = async <K extends keyof EtatJour>(cle: K, calcul: () => Promise<EtatJour[K] | null>) => {
    if (annule()) return;
    const valeur = await calcul();
    if (valeur === null || annule()) return;
    etat = { ...etat, [cle]: valeur };
    etape(etat);
    await ceder();
  };
  const commandes = await lire(TABLES_JOUR.commandes);
  if (commandes) {
    await pas('echeances', () => blocEcheances(commandes, maintenant, annule));
    await pas('recouvrement', () => blocRecouvrement(commandes, maintenant, annule));
  }
  const caisse = await lire(TABLES_JOUR.caisse);
  if (caisse) await pas('caisse', () => blocCaisse(caisse, maintenant, annule));
  const stock = await lire(TABLES_JOUR.stock);
  if (stock) await pas('stock', () => blocStock(stock, maintenant, annule));
  const clientes = await lire(TABLES_JOUR.clientes);
  if (clientes) await pas('clientes', async () => clientes);
  if (etat.erreur) etape(etat);
  return etat;
}

/** Whether every block is there (the printed page needs them all). */
export function estComplet(e: EtatJour): e is EtatJour & Omit<PointDuJour, 'date'> {
  return !!(e.echeances && e.recouvrement && e.caisse && e.stock);
}
