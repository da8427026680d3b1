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
 * A block computed record by record, so that a long list can be walked in
 * slices with the page free between them; `resultat` ends it.
 */
export interface Accumulateur<T> {
  ajouter(f: Valeurs): void;
  resultat(): T;
}

/** Runs an accumulator over a whole list at once. */
export function calculer<T>(acc: Accumulateur<T>, fiches: readonly Valeurs[]): T {
  for (const f of fiches) acc.ajouter(f);
  return acc.resultat();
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

const avant = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * Orders to fit or deliver: late (date past), today, or within the next seven
 * days. Delivered-and-paid and cancelled orders are done with and never show;
 * neither do training records or orders without a real date. Most late first,
 * then by date and number.
 */
export function accumulateurEcheances(maintenant: Date): Accumulateur<LigneEcheance[]> {
  const aujourdhui = jourLocal(maintenant);
  const lignes: LigneEcheance[] = [];
  return {
    ajouter(f) {
      if (estFormation(f) || f.statut === STATUT_LIVREE || f.statut === STATUT_ANNULE) return;
      const date = lireDate(f.date_livraison);
      if (!date) return;
      const ecart = date.jour - aujourdhui;
      if (ecart > JOURS_A_VENIR) return;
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
    },
    // Numbers compare as plain text: thousands of late orders sort in a few milliseconds.
    resultat: () => lignes.sort((a, b) => a.ecart - b.ecart || avant(a.numero, b.numero)),
  };
}

export const echeancesCommandes = (commandes: readonly Valeurs[], maintenant: Date): LigneEcheance[] =>
  calculer(accumulateurEcheances(maintenant), commandes);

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
  /** Orders looked at (samples when they are what counts): none means nothing to be settled yet. */
  commandes: number;
}

/** The `n` largest, without sorting the whole list. */
function plusGrandes(toutes: Iterable<Debitrice>, n: number): Debitrice[] {
  const meilleures: Debitrice[] = [];
  const ordre = (a: Debitrice, b: Debitrice) => b.montant - a.montant || comparer(a.cliente, b.cliente);
  for (const d of toutes) {
    if (meilleures.length === n && ordre(d, meilleures[n - 1]) >= 0) continue;
    meilleures.push(d);
    meilleures.sort(ordre);
    if (meilleures.length > n) meilleures.pop();
  }
  return meilleures;
}

/**
 * What clients still owe: the stored balance of every order not cancelled
 * (the figure of the orders list's own "Reste à recouvrer"), and the largest
 * debtors, one client's orders added together whatever the case of her name.
 * Samples count only while the workshop has no real order.
 */
export function accumulateurRecouvrement(nombreDebitrices = NOMBRE_DEBITRICES): Accumulateur<Recouvrement> {
  const groupes = [false, true].map(() => ({ fiches: 0, total: 0, parCliente: new Map<string, Debitrice>() }));
  return {
    ajouter(f) {
      if (estFormation(f)) return;
      const g = groupes[estExemple(f) ? 1 : 0];
      g.fiches += 1;
      if (f.statut === STATUT_ANNULE) return;
      const reste = nombre(f.reste_a_payer);
      if (reste <= 0) return;
      g.total += reste;
      const nom = texte(f.nom_cliente) || 'Cliente sans nom';
      const cle = cleCliente(nom);
      const d = g.parCliente.get(cle);
      if (d) {
        d.montant += reste;
        d.commandes += 1;
      } else g.parCliente.set(cle, { cliente: nom, montant: reste, commandes: 1 });
    },
    resultat() {
      const exemples = groupes[0].fiches === 0 && groupes[1].fiches > 0;
      const g = groupes[exemples ? 1 : 0];
      return {
        total: g.total,
        debitrices: plusGrandes(g.parCliente.values(), nombreDebitrices),
        exemples,
        commandes: g.fiches,
      };
    },
  };
}

export const resteARecouvrer = (commandes: readonly Valeurs[], nombreDebitrices = NOMBRE_DEBITRICES): Recouvrement =>
  calculer(accumulateurRecouvrement(nombreDebitrices), commandes);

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
 * Samples count only while the cash book has no real operation.
 */
export function accumulateurCaisse(maintenant: Date): Accumulateur<PositionCaisse> {
  const aujourdhui = jourLocal(maintenant);
  const mois = maintenant.getMonth() + 1;
  const annee = maintenant.getFullYear();
  const groupes = [false, true].map(() => ({ fiches: 0, jour: soldeVide(), mois: soldeVide(), tout: soldeVide() }));
  return {
    ajouter(f) {
      if (estFormation(f)) return;
      const g = groupes[estExemple(f) ? 1 : 0];
      g.fiches += 1;
      if (f.statut === STATUT_ANNULE) return;
      const entree = nombre(f.montant_entree);
      const sortie = nombre(f.montant_sortie);
      ajouter(g.tout, entree, sortie);
      const date = lireDate(f.date_operation);
      if (!date || date.annee !== annee || date.mois !== mois) return;
      ajouter(g.mois, entree, sortie);
      if (date.jour === aujourdhui) ajouter(g.jour, entree, sortie);
    },
    resultat() {
      const exemples = groupes[0].fiches === 0 && groupes[1].fiches > 0;
      const { jour, mois: m, tout } = groupes[exemples ? 1 : 0];
      return { jour, mois: m, tout, exemples };
    },
  };
}

export const positionCaisse = (operations: readonly Valeurs[], maintenant: Date): PositionCaisse =>
  calculer(accumulateurCaisse(maintenant), operations);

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
export function accumulateurStock(): Accumulateur<ArticleARacheter[]> {
  const lignes: (ArticleARacheter & { manque: number })[] = [];
  return {
    ajouter(f) {
      if (estFormation(f)) return;
      const stock = nombreSaisi(f.stock_actuel);
      const seuil = nombreSaisi(f.seuil_alerte);
      if (stock === null || seuil === null || stock > seuil) return;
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
    },
    resultat() {
      lignes.sort((a, b) => b.manque - a.manque || comparer(a.designation, b.designation));
      return lignes.map(({ manque: _m, ...l }) => l);
    },
  };
}

export const stockARacheter = (articles: readonly Valeurs[]): ArticleARacheter[] => calculer(accumulateurStock(), articles);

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

/** "En retard de 3 jours", "Aujourd’hui", "Dans 2 jours", "Demain". */
export function texteEcart(ecart: number): string {
  if (ecart < 0) return `En retard de ${-ecart} jour${ecart < -1 ? 's' : ''}`;
  if (ecart === 0) return 'Aujourd’hui';
  if (ecart === 1) return 'Demain';
  return `Dans ${ecart} jours`;
}
