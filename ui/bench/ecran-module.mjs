// Module-screen benchmark in Chromium: 20 000 orders in a real IndexedDB, the
// real screen, and the median time from an input to the painted frame.
// Returns true when something broke, never on speed.
import { fileURLToPath } from 'node:url';
import { ligneResultat, mediane, mesurerSurPage, ouvrirOngletBanc, rechargerBanc } from './outils.mjs';

const COMMANDES = 20_000;
const TOURS = 9;

export async function executerBancEcranModule() {
  console.log(`Écran de module — ${COMMANDES} commandes, Chromium (IndexedDB réel), médiane de ${TOURS}`);
  return mesurerSurPage('ecran-module-page.tsx', 'korvel-banc-ecran-', undefined, mesurer);
}

async function mesurer(navigateur, url) {
  const onglet = await ouvrirOngletBanc(navigateur, url);
  const nombre = await onglet.evaluate((n) => window.banc.preparer(n), COMMANDES);
  if (nombre !== COMMANDES) throw new Error(`${nombre} commandes au lieu de ${COMMANDES}`);

  const mesures = { premiere: [], premiereEntiere: [], apresFond: [], fond: [], ouverture: [], recherche: [], tri: [], defilement: [] };
  // First opening after the page loads: the whole table comes from IndexedDB.
  for (let i = 0; i < 3; i++) {
    await rechargerBanc(onglet);
    const o = await onglet.evaluate(() => window.banc.ouvrir());
    mesures.premiere.push(o.lignes);
    mesures.premiereEntiere.push(o.entiere);
  }
  // The application reads the tables for the dashboard counts once the
  // workspace shows; the first opening after that read.
  for (let i = 0; i < 3; i++) {
    await rechargerBanc(onglet);
    mesures.fond.push(await onglet.evaluate(() => window.banc.precharger()));
    mesures.apresFond.push((await onglet.evaluate(() => window.banc.ouvrir())).lignes);
  }
  // Opening again, as when coming back to the module from another screen.
  for (let i = 0; i < TOURS; i++) mesures.ouverture.push((await onglet.evaluate(() => window.banc.ouvrir())).lignes);

  const recherche = onglet.getByRole('searchbox');
  for (let i = 0; i < TOURS; i++) {
    await recherche.fill('');
    await recherche.focus();
    await onglet.evaluate(() => void (window.mesure = window.banc.armer('input')));
    await onglet.keyboard.type('a');
    mesures.recherche.push(await onglet.evaluate(() => window.mesure));
  }
  await recherche.fill('');

  const entete = onglet.getByRole('button', { name: /^Cliente \/ Enfant/ });
  for (let i = 0; i < TOURS; i++) {
    await onglet.evaluate(() => void (window.mesure = window.banc.armer('click')));
    await entete.click();
    mesures.tri.push(await onglet.evaluate(() => window.mesure));
  }
  for (let i = 0; i < TOURS; i++) mesures.defilement.push(await onglet.evaluate(() => window.banc.defiler()));
  const rendues = await onglet.evaluate(() => window.banc.lignes());

  const ligne = (libelle, valeurs, but) => {
    const m = mediane(valeurs);
    ligneResultat(libelle, `${m.toFixed(0)} ms`, `< ${but}`, m < but);
  };
  ligne("1re ouverture après chargement (lecture IDB)", mesures.premiere, 400);
  console.log(`    … la liste entière et utilisable : ${mediane(mesures.premiereEntiere).toFixed(0)} ms (tours ${mesures.premiereEntiere.map((x) => x.toFixed(0)).join(', ')})`);
  ligne('1re ouverture après la lecture de fond', mesures.apresFond, 400);
  console.log(`  lecture de la table par tranches (page libre entre elles) : ${mediane(mesures.fond).toFixed(0)} ms`);
  ligne("ouverture du module jusqu'à l'image", mesures.ouverture, 400);
  ligne('un caractère dans la recherche', mesures.recherche, 100);
  ligne('changement de tri (clic sur un en-tête)', mesures.tri, 100);
  ligne("défilement d'un écran", mesures.defilement, 100);
  console.log(`  lignes du tableau présentes dans la page : ${rendues} sur ${COMMANDES}`);
  return rendues === 0 || rendues >= COMMANDES;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  try {
    process.exit((await executerBancEcranModule()) ? 1 : 0);
  } catch (e) {
    console.error('Banc de l’écran de module interrompu :', e);
    process.exit(1);
  }
}
