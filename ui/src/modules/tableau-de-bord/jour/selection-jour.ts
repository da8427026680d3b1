// The workshop's day from its records: fittings and deliveries due, money
// still owed, the cash position and the stock to buy. Pure functions over the
// record lists; the dashboard and the printed "Point du jour" show the same
// figures because both take them from here.
import type { Valeurs } from '../../../core/modules/types';
import { nombre, STATUT_ANNULE } from '../../../core/modules/formules';
import { cleNomCliente as cleCliente } from '../../liens/liens-clientes';

export const STATUT_LIVREE = 'Livrée & Soldée';
/** How many days ahead a fitting or a delivery counts as coming. */
export const JOURS_A_VENIR = 7;
/** How many debtors the dashboard names. */
export const NOMBRE_DEBITRICES = 3;

const MS_JOUR = 86_400_000;
// One collator for every sort: far cheaper than localeCompare on long lists.
const comparer = new Intl.Collator('fr', { numeric: true }).compare;

/** A calendar day as a whole number (days since 1970-01-01), so differences are plain subtraction. */
export function numeroJour(annee: number, mois: number, jour: number): number {
  return Math.round(Date.UTC(annee, mois - 1, jour) / MS_JOUR);
}

/** The device's local calendar day. */
export function jourLocal(maintenant: Date): number {
  return numeroJour(maintenant.getFullYear(), maintenant.getMonth() + 1, maintenant.getDate());
}

const FORMAT_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;

/** A stored JJ/MM/AAAA date as its day, with its month; null when it is not a real calendar date. */
export function lireDate(v: unknown): { jour: number; mois: number; annee: number } | null {
  if (typeof v !== 'string') return null;
  const m = FORMAT_DATE.exec(v.trim());
  if (!m) return null;
  const [j, mo, a] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const d = new Date(Date.UTC(a, mo - 1, j));
  if (d.getUTCFullYear() !== a || d.getUTCMonth() !== mo - 1 || d.getUTCDate() !== j) return null;
  return { jour: numeroJour(a, mo, j), mois: mo, annee: a };
}

const texte = (v: unknown): string => (typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '');
const estFormation = (f: Valeurs) => f.est_formation === true;
const estExemple = (f: Valeurs) => f.est_exemple === true;

/**
 * The records whose figures are summed: the real ones, or the samples while
 * the workshop has only samples (the module lists' indicators count the same
 * way). Training records never count.
 */
export function fichesComptees<T extends Valeurs>(fiches: readonly T[]): { fiches: T[]; exemples: boolean } {
  const hors = fiches.filter((f) => !estFormation(f));
  const reelles = hors.filter((f) => !estExemple(f));
  return reelles.length > 0 || hors.length === 0 ? { fiches: reelles, exemples: false } : { fiches: hors, exemples: true };
}

// ——— Fittings and deliveries ———

export type Echeance = 'retard' | 'aujourdhui' | 'semaine';

export interface LigneEcheance {
  id: string;
  numero: string;
  cliente: string;
  modele: string;
  date: string;
  /** Days from today: negative when late. */
  ecart: number;
  echeance: Echeance;
  reste: number;
  statut: string;
  exemple: boolean;
}

/**
 * Orders to fit or deliver: late (date past), today, or within the next seven
 * days. Delivered-and-paid and cancelled orders are done with and never show;
 * neither do training records or orders without a real date. Most late first,
 * then by date.
 */
export function echeancesCommandes(commandes: readonly Valeurs[], maintenant: Date): LigneEcheance[] {
  const aujourdhui = jourLocal(maintenant);
  const lignes: LigneEcheance[] = [];
  for (const f of commandes) {
    if (estFormation(f) || f.statut === STATUT_LIVREE || f.statut === STATUT_ANNULE) continue;
    const date = lireDate(f.date_livraison);
    if (!date) continue;
    const ecart = date.jour - aujourdhui;
    if (ecart > JOURS_A_VENIR) continue;
    lignes.push({
      id: String(f.id ?? ''),
      numero: texte(f.numero_commande),
      cliente: texte(f.nom_cliente),
      modele: texte(f.type_tenue),
      date: texte(f.date_livraison),
      ecart,
      echeance: ecart < 0 ? 'retard' : ecart === 0 ? 'aujourdhui' : 'semaine',
      reste: nombre(f.reste_a_payer),
      statut: texte(f.statut),
      exemple: estExemple(f),
    });
  }
  return lignes.sort((a, b) => a.ecart - b.ecart || comparer(a.numero, b.numero));
}

// ——— Money owed ———

export interface Debitrice {
  cliente: string;
  montant: number;
  commandes: number;
}

export interface Recouvrement {
  total: number;
  debitrices: Debitrice[];
  exemples: boolean;
}


/**
 * What clients still owe: the stored balance of every order not cancelled
 * (the figure of the orders list's own "Reste à recouvrer"), and the largest
 * debtors, one client's orders added together whatever the case of her name.
 */
export function resteARecouvrer(commandes: readonly Valeurs[], nombreDebitrices = NOMBRE_DEBITRICES): Recouvrement {
  const { fiches, exemples } = fichesComptees(commandes);
  let total = 0;
  const parCliente = new Map<string, Debitrice>();
  for (const f of fiches) {
    if (f.statut === STATUT_ANNULE) continue;
    const reste = nombre(f.reste_a_payer);
    if (reste <= 0) continue;
    total += reste;
    const nom = texte(f.nom_cliente) || 'Cliente sans nom';
    const cle = cleCliente(nom);
    const d = parCliente.get(cle);
    if (d) {
      d.montant += reste;
      d.commandes += 1;
    } else parCliente.set(cle, { cliente: nom, montant: reste, commandes: 1 });
  }
  const debitrices = [...parCliente.values()]
    .sort((a, b) => b.montant - a.montant || comparer(a.cliente, b.cliente))
    .slice(0, nombreDebitrices);
  return { total, debitrices, exemples };
}

// ——— Cash ———

export interface Solde {
  entrees: number;
  sorties: number;
  solde: number;
}

export interface PositionCaisse {
  jour: Solde;
  mois: Solde;
  tout: Solde;
  exemples: boolean;
}

const soldeVide = (): Solde => ({ entrees: 0, sorties: 0, solde: 0 });
function ajouter(s: Solde, entree: number, sortie: number) {
  s.entrees += entree;
  s.sorties += sortie;
  s.solde = s.entrees - s.sorties;
}

/**
 * Entries minus exits of the cash book today, this calendar month and in all.
 * Cancelled operations and training records count nowhere; a missing amount
 * counts 0; an operation without a real date counts only in the total.
 */
export function positionCaisse(operations: readonly Valeurs[], maintenant: Date): PositionCaisse {
  const { fiches, exemples } = fichesComptees(operations);
  const aujourdhui = jourLocal(maintenant);
  const mois = maintenant.getMonth() + 1;
  const annee = maintenant.getFullYear();
  const p: PositionCaisse = { jour: soldeVide(), mois: soldeVide(), tout: soldeVide(), exemples };
  for (const f of fiches) {
    if (f.statut === STATUT_ANNULE) continue;
    const entree = nombre(f.montant_entree);
    const sortie = nombre(f.montant_sortie);
    ajouter(p.tout, entree, sortie);
    const date = lireDate(f.date_operation);
    if (!date || date.annee !== annee || date.mois !== mois) continue;
    ajouter(p.mois, entree, sortie);
    if (date.jour === aujourdhui) ajouter(p.jour, entree, sortie);
  }
  return p;
}

// ——— Stock ———

export interface ArticleARacheter {
  id: string;
  designation: string;
  famille: string;
  fournisseur: string;
  stock: number;
  seuil: number;
  exemple: boolean;
}

/** A number that was really entered: empty or non-numeric values give null, not 0. */
function nombreSaisi(v: unknown): number | null {
  if (typeof v === 'number') return Number.isFinite(v) ? v : null;
  if (typeof v === 'string' && v.trim() !== '') {
    const n = Number(v.trim());
    return Number.isFinite(n) ? n : null;
  }
  return null;
}

/**
 * Articles at or below their alert threshold, the furthest below first. An
 * article with no quantity or no threshold entered is not compared: an empty
 * field is not a stock of zero.
 */
export function stockARacheter(articles: readonly Valeurs[]): ArticleARacheter[] {
  const lignes: (ArticleARacheter & { manque: number })[] = [];
  for (const f of articles) {
    if (estFormation(f)) continue;
    const stock = nombreSaisi(f.stock_actuel);
    const seuil = nombreSaisi(f.seuil_alerte);
    if (stock === null || seuil === null || stock > seuil) continue;
    lignes.push({
      id: String(f.id ?? ''),
      designation: texte(f.designation) || texte(f.code_article),
      famille: texte(f.categorie),
      fournisseur: texte(f.observations),
      stock,
      seuil,
      exemple: estExemple(f),
      manque: seuil - stock,
    });
  }
  lignes.sort((a, b) => b.manque - a.manque || comparer(a.designation, b.designation));
  return lignes.map(({ manque: _m, ...l }) => l);
}

// ——— The whole day ———

export interface PointDuJour {
  date: string;
  echeances: LigneEcheance[];
  recouvrement: Recouvrement;
  caisse: PositionCaisse;
  stock: ArticleARacheter[];
}

/** Every block at once (the printed page, tests); the dashboard computes them one table at a time. */
export function pointDuJour(
  listes: { commandes: readonly Valeurs[]; caisse: readonly Valeurs[]; stock: readonly Valeurs[] },
  maintenant: Date,
  date: string,
): PointDuJour {
  return {
    date,
    echeances: echeancesCommandes(listes.commandes, maintenant),
    recouvrement: resteARecouvrer(listes.commandes),
    caisse: positionCaisse(listes.caisse, maintenant),
    stock: stockARacheter(listes.stock),
  };
}

/** "En retard de 3 jours", "Aujourd'hui", "Dans 2 jours", "Demain". */
export function texteEcart(ecart: number): string {
  if (ecart < 0) return `En retard de ${-ecart} jour${ecart < -1 ? 's' : ''}`;
  if (ecart === 0) return "Aujourd'hui";
  if (ecart === 1) return 'Demain';
  return `Dans ${ecart} jours`;
}
