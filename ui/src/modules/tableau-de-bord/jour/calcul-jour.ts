// The day's blocks computed from the record source's kept lists, one block
// per task so that the window keeps painting even with tens of thousands of
// orders; a list that has not changed since the last time is not computed
// again (the source hands back the same array until its table changes).
import type { SourceFiches } from '../../../core/source/source';
import type { Fiche } from '../../../core/types-base';
import { dateDuJour } from '../../../platform/horloge';
import {
  echeancesCommandes, jourLocal, positionCaisse, resteARecouvrer, stockARacheter,
  type ArticleARacheter, type LigneEcheance, type PointDuJour, type PositionCaisse, type Recouvrement,
} from './selection-jour';

export const TABLES_JOUR = {
  commandes: 'commandes_couture',
  clientes: 'clientes_mesures',
  stock: 'stock_mercerie',
  caisse: 'caisse_couture',
} as const;

type Bloc<T> = (fiches: readonly Fiche[], maintenant: Date) => T;

/** One result per list and day. */
function memoise<T>(calcul: Bloc<T>): Bloc<T> {
  const deja = new WeakMap<readonly Fiche[], { jour: number; valeur: T }>();
  return (fiches, maintenant) => {
    const jour = jourLocal(maintenant);
    const d = deja.get(fiches);
    if (d && d.jour === jour) return d.valeur;
    const valeur = calcul(fiches, maintenant);
    deja.set(fiches, { jour, valeur });
    return valeur;
  };
}

export const blocEcheances: Bloc<LigneEcheance[]> = memoise(echeancesCommandes);
export const blocRecouvrement: Bloc<Recouvrement> = memoise((f) => resteARecouvrer(f));
export const blocCaisse: Bloc<PositionCaisse> = memoise(positionCaisse);
export const blocStock: Bloc<ArticleARacheter[]> = memoise((f) => stockARacheter(f));

/** Lets the page paint and handle input between two blocks. */
export const ceder = (): Promise<void> => new Promise((r) => setTimeout(r, 0));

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
  const pas = async (calcul: () => Partial<EtatJour>) => {
    if (annule()) return;
    etat = { ...etat, ...calcul() };
    etape(etat);
    await ceder();
  };
  const commandes = await lire(TABLES_JOUR.commandes);
  if (commandes) {
    await pas(() => ({ echeances: blocEcheances(commandes, maintenant) }));
    await pas(() => ({ recouvrement: blocRecouvrement(commandes, maintenant) }));
  }
  const caisse = await lire(TABLES_JOUR.caisse);
  if (caisse) await pas(() => ({ caisse: blocCaisse(caisse, maintenant) }));
  const stock = await lire(TABLES_JOUR.stock);
  if (stock) await pas(() => ({ stock: blocStock(stock, maintenant) }));
  const clientes = await lire(TABLES_JOUR.clientes);
  if (clientes) await pas(() => ({ clientes }));
  if (etat.erreur) etape(etat);
  return etat;
}

/** Whether every block is there (the printed page needs them all). */
export function estComplet(e: EtatJour): e is EtatJour & Omit<PointDuJour, 'date'> {
  return !!(e.echeances && e.recouvrement && e.caisse && e.stock);
}
