// Day-blocks benchmark in Chromium: 20 000 orders and 20 000 cash entries in a
// real IndexedDB, the dashboard's "Aujourd'hui à l'atelier" computed from the
// record source, and the longest task that blocks the window meanwhile.
// Returns true when something broke, never on speed.
import { ligneResultat, mediane, mesurerSurPage, ouvrirOngletBanc, rechargerBanc } from './outils.mjs';

const FICHES = 20_000;
const TOURS = 5;

export async function executerBancJour() {
  console.log(`Aujourd'hui à l'atelier — ${FICHES} commandes + ${FICHES} opérations de caisse, Chromium, médiane de ${TOURS}`);
  return mesurerSurPage('jour-page.tsx', 'korvel-banc-jour-', undefined, mesurer);
}

async function mesurer(navigateur, url) {
  let casse = false;
  const onglet = await ouvrirOngletBanc(navigateur, url, { surErreur: () => (casse = true) });
  const nombre = await onglet.evaluate((n) => window.banc.preparer(n), FICHES);
  if (nombre !== 2 * FICHES) throw new Error(`${nombre} fiches au lieu de ${2 * FICHES}`);

  const listesLues = [];
  const premiere = [];
  for (let i = 0; i < 3; i++) {
    await rechargerBanc(onglet);
    // The first display on a fresh page: the blocks read the tables themselves.
    premiere.push(await onglet.evaluate(() => window.banc.afficher(false)));
    // Then as on the dashboard, whose counts have the lists read already; a new day's figures are computed again.
  }
  for (let i = 0; i < TOURS; i++) listesLues.push(await onglet.evaluate(() => window.banc.afficher(true)));
  const blocs = [];
  for (let i = 0; i < TOURS; i++) blocs.push(await onglet.evaluate(() => window.banc.blocs()));

  const m = (valeurs) => mediane(valeurs);
  const ms = (v) => (v === 0 ? '< 50 ms' : `${v.toFixed(0)} ms`);
  const NOMS = ['echeances', 'recouvrement', 'caisse'];
  const plusLongue = Math.max(...NOMS.map((k) => m(blocs.map((b) => b[k].ms))));
  ligneResultat("plus longue tâche d'un bloc (tâches ≥ 50 ms)", ms(plusLongue), '< 50 ms', plusLongue < 50);
  const tranche = m(blocs.map((b) => b.tranche));
  ligneResultat('plus longue tranche de calcul mesurée', `${tranche.toFixed(1)} ms`, '< 50 ms', tranche < 50);
  for (const k of NOMS) console.log(`  bloc ${k} : calculé en ${m(blocs.map((b) => b[k].total)).toFixed(0)} ms, par tranches`);
  console.log(`  lignes d'échéance : ${blocs[0].lignesEcheances}`);
  const tache = m(listesLues.map((r) => r.ms));
  ligneResultat('plus longue tâche, quatre blocs affichés', ms(tache), '< 50 ms', tache < 50);
  console.log(`  affichage des quatre blocs, listes déjà lues : ${m(listesLues.map((r) => r.total)).toFixed(0)} ms`);
  const tachePremiere = m(premiere.map((r) => r.ms));
  console.log(
    `  1re ouverture (lecture IndexedDB comprise) : plus longue tâche ${tachePremiere === 0 ? '< 50' : tachePremiere.toFixed(0)} ms, ` +
      `blocs affichés en ${m(premiere.map((r) => r.total)).toFixed(0)} ms`,
  );
  return casse;
}
