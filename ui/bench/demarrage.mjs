// Start-up benchmark in Chromium: the real application on 20 000 orders in a
// real IndexedDB. Every figure is a ratio to a bare getAll of the orders
// table in the same run, so machines compare: each tour times the bare
// getAll right before its start-up, and a figure is the median of the tours'
// own ratios, so that a machine whose speed changes between tours (a shared
// or virtual one does, for seconds at a time) compares like with like.
// Counts the records IndexedDB delivers for the orders table: the table is
// read once. Returns true when something broke, never on speed.
import { writeFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { ligneResultat, mediane, mesurerSurPage, ouvrirOngletBanc, rechargerBanc } from './outils.mjs';

const COMMANDES = 20_000;
const TOURS = Number(process.env.KORVEL_TOURS ?? 5);
/** KORVEL_PROFIL=file.cpuprofile: one more start-up, profiled (open the file in Chromium's DevTools). */
const PROFIL = process.env.KORVEL_PROFIL;

export async function executerBancDemarrage() {
  console.log(`Démarrage et première ouverture — ${COMMANDES} commandes, Chromium (IndexedDB réel), médiane de ${TOURS}`);
  return mesurerSurPage('demarrage-page.tsx', 'korvel-banc-demarrage-', 'KORVEL Vestora', mesurer);
}

async function mesurer(navigateur, url) {
  const onglet = await ouvrirOngletBanc(navigateur, url);
  const recharger = () => rechargerBanc(onglet);
  const nombre = await onglet.evaluate((n) => window.banc.preparer(n), COMMANDES);
  if (nombre !== COMMANDES) throw new Error(`${nombre} commandes au lieu de ${COMMANDES}`);

  const m = {
    reference: [], espace: [], ouverture: [], bloc: [], depuisDebut: [], lues: [], luesFin: [], enregistrement: [], luesEnregistrement: [],
    lectureDemandee: [], lecture: [], apresLecture: [], entiere: [], retenus: 0,
  };
  let casse = false;
  for (let i = 0; i < TOURS; i++) {
    // Each measure on a freshly loaded page: nothing kept in memory.
    await recharger();
    const ref = await onglet.evaluate(() => window.banc.reference());
    if (ref.fiches !== COMMANDES) casse = true;
    m.reference.push(ref.ms);

    await recharger();
    const d = await onglet.evaluate(() => window.banc.demarrerPuisOuvrir());
    m.espace.push(d.espaceMs);
    m.ouverture.push(d.ouvertureMs);
    m.entiere.push(d.entiereMs);
    if (d.premierEcran) m.retenus++;
    if (!d.memeEcran) {
      console.log('  PREMIER ÉCRAN DIFFÉRENT DE LA LISTE LUE');
      casse = true;
    }
    m.bloc.push(d.blocMaxMs);
    m.depuisDebut.push(d.listeDepuisDebutMs);
    m.lectureDemandee.push(d.lectureDemandeeMs);
    m.lecture.push(d.lectureMs);
    m.apresLecture.push(d.apresLectureMs);
    m.lues.push(d.luesOuverture);
    m.luesFin.push(d.luesFinComptage);
    if (d.compte !== `${COMMANDES} éléments` || d.comptage !== COMMANDES) {
      console.log(`  LISTE OU COMPTE FAUX : « ${d.compte} », tableau de bord ${d.comptage}`);
      casse = true;
    }
    const e = await onglet.evaluate(() => window.banc.enregistrer());
    m.enregistrement.push(e.ms);
    m.luesEnregistrement.push(e.lues);
    if (e.compte !== `${COMMANDES} éléments`) casse = true;
  }

  if (PROFIL) await profiler(onglet, recharger);

  const ref = mediane(m.reference);
  const ratios = (valeurs) => valeurs.map((v, i) => v / m.reference[i]);
  const ratio = (valeurs, but, libelle) => {
    const parTour = ratios(valeurs);
    const r = mediane(parTour);
    ligneResultat(libelle, `${r.toFixed(2)}× (${mediane(valeurs).toFixed(0)} ms)`, `≤ ${but}×`, r <= but, 52);
    console.log(`    tours ${parTour.map((x) => x.toFixed(2)).join(', ')}`);
  };
  console.log(`  référence : getAll nu de la table des commandes ${ref.toFixed(0)} ms (tours ${m.reference.map((x) => x.toFixed(0)).join(', ')})`);
  ratio(m.espace, 0.5, 'espace de travail peint après le démarrage');
  ratio(m.ouverture, 1.3, 'commandes peintes, liste ouverte aussitôt après');
  console.log(`    premier écran retenu du démarrage précédent (inerte le temps de la lecture) : ${m.retenus} tour(s) sur ${TOURS}`);
  console.log(
    `  liste entière et utilisable : ${mediane(ratios(m.entiere)).toFixed(2)}× (${mediane(m.entiere).toFixed(0)} ms ; ` +
      `tours ${ratios(m.entiere).map((x) => x.toFixed(2)).join(', ')})`,
  );
  console.log(`  page bloquée au plus, du démarrage aux commandes peintes : ${mediane(m.bloc).toFixed(0)} ms (tours ${Math.min(...m.bloc).toFixed(0)}–${Math.max(...m.bloc).toFixed(0)} ms)`);
  console.log(`  du démarrage aux commandes peintes : ${mediane(ratios(m.depuisDebut)).toFixed(2)}× (${mediane(m.depuisDebut).toFixed(0)} ms)`);
  console.log(
    `    liste entière, dont : lecture de la table demandée à ${mediane(m.lectureDemandee).toFixed(0)} ms ; ` +
      `de sa demande à ses dernières fiches ${mediane(ratios(m.lecture)).toFixed(2)}× (${mediane(m.lecture).toFixed(0)} ms) ; ` +
      `des dernières fiches à la liste entière peinte ${mediane(m.apresLecture).toFixed(0)} ms`,
  );
  const lues = Math.max(...m.lues);
  const luesFin = Math.max(...m.luesFin);
  ligneResultat('fiches de commandes livrées par IndexedDB', `${lues}`, `= ${COMMANDES}`, lues === COMMANDES, 52);
  console.log(`  … et une fois tous les comptages faits : ${luesFin}`);
  console.log(
    `  enregistrement dans ${COMMANDES} fiches, jusqu'à la liste repeinte : ${mediane(ratios(m.enregistrement)).toFixed(2)}× ` +
      `(${mediane(m.enregistrement).toFixed(0)} ms), fiches de commandes relues : ${Math.max(...m.luesEnregistrement)}`,
  );
  await onglet.close();
  return casse;
}

/** A CPU profile of one start-up and first opening, written to PROFIL, with the page's marks printed. */
async function profiler(onglet, recharger) {
  await recharger();
  const cdp = await onglet.context().newCDPSession(onglet);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  await onglet.evaluate(() => window.banc.demarrerPuisOuvrir());
  const { profile } = await cdp.send('Profiler.stop');
  await writeFile(PROFIL, JSON.stringify(profile));
  const marques = await onglet.evaluate(() => window.banc.marques());
  console.log(`  profil écrit dans ${PROFIL}`);
  for (const [nom, ms] of marques) console.log(`    ${ms.toFixed(0).padStart(6)} ms  ${nom}`);
  await cdp.detach();
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  try {
    process.exit((await executerBancDemarrage()) ? 1 : 0);
  } catch (e) {
    console.error('Banc du démarrage interrompu :', e);
    process.exit(1);
  }
}
