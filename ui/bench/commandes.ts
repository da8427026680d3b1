// Orders of the benchmarks: varied enough that sorts, filters and totals do
// real work, and the same for a given index on every run.
import { moduleParTable, evaluerCalcules } from '../src/core/modules/liste-modules';

export const TABLE_COMMANDES = 'commandes_couture';
export const moduleCommandes = moduleParTable(TABLE_COMMANDES)!;
const NOMS = ['Awa', 'Bintou', 'Clarisse', 'Dorcas', 'Éliane', 'Fatou', 'Grâce', 'Hortense', 'Inès', 'Joëlle'];

/** Fields of order `i`, computed fields included; `chiffres` digits in its number. */
export function champsCommande(i: number, chiffres: number) {
  const m = moduleCommandes;
  const jour = String((i % 28) + 1).padStart(2, '0');
  const mois = String(((i * 7) % 12) + 1).padStart(2, '0');
  return evaluerCalcules(m, {
    numero_commande: `COM-2026-${String(i).padStart(chiffres, '0')}`,
    date_commande: `${jour}/${mois}/2026`,
    date_livraison: `${jour}/${mois}/${2026 + (i % 3)}`,
    nom_cliente: `${NOMS[i % NOMS.length]} ${NOMS[(i * 3) % NOMS.length]} ${i}`,
    type_tenue: m.champs[4].options![i % 6],
    tissu_fourni: m.champs[5].options![i % 3],
    quantite: (i % 4) + 1,
    prix_unitaire: 5000 + (i % 20) * 1000,
    montant_verse: (i % 10) * 1000,
    mode_paiement: 'Espèces',
    statut: m.champs[12].options![i % 4],
    observations: 'Robe sirène wax hollandais + empiècement dentelle dorée, fermeture invisible dos.',
  });
}
