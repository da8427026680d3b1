// `npm run bench`: bundles the store scenario with Vite, runs it in Node on
// fake-indexeddb, then in Debian's Chromium on real IndexedDB, then every other
// benchmark. Prints the numbers beside their goals; exits non-zero only if
// something broke.
import { pathToFileURL } from 'node:url';
import {
  CHROMIUM, avecChromium, chromiumPresent, construire, dossierTemporaire, effacer, executerScenario, ligneResultat as ligne,
} from './outils.mjs';

const OPTIONS = { ecritures: 10_000, entreesJournal: 20_000 };

async function dansNode(fichier) {
  // The IndexedDB globals must exist before Dexie is evaluated.
  await import('fake-indexeddb/auto');
  const { executerBanc } = await import(pathToFileURL(fichier).href);
  return executerBanc(OPTIONS);
}

const f0 = (n) => n.toFixed(0);
function afficher(titre, r) {
  console.log(titre);
  ligne(`enregistrerFiche (${r.ecritures} fiches, 1 par appel)`, `${f0(r.ecrituresParSeconde)} /s`, '≥ 500/s', r.ecrituresParSeconde >= 500);
  ligne(`chargement + tri par date (${r.ecritures} fiches)`, `${f0(r.chargementTriMs)} ms`, '< 300 ms', r.chargementTriMs < 300);
  ligne(`chargement + tri par nom, collation fr`, `${f0(r.chargementTriTexteMs)} ms`, '< 300 ms', r.chargementTriTexteMs < 300);
  ligne(`verifierJournal (${r.entreesJournal} entrées)`, `${f0(r.verificationMs)} ms`, '< 2 s', r.verificationMs < 2000);
  console.log(`  référence sans la base : ${f0(r.referenceTransactionsParSeconde)} transactions d'un put /s, getAll de la table ${f0(r.referenceGetAllMs)} ms`);
  console.log(`  entrées d'audit écrites avec les fiches : ${r.entreesJournalApresEcritures}; chaîne vérifiée intacte : ${r.journalIntact ? 'oui' : 'NON'}`);
}

const dossier = await dossierTemporaire('korvel-banc-');
let casse = false;
try {
  const fichier = await construire('scenario.ts', dossier, 'scenario.js');
  const node = await dansNode(fichier);
  afficher('Base locale — Node + fake-indexeddb', node);
  casse ||= !node.journalIntact || node.entreesJournalApresEcritures !== node.ecritures;
  const navigateur = chromiumPresent()
    ? await avecChromium((n) => executerScenario(n, dossier, 'scenario.js', 'executerBanc', OPTIONS))
    : null;
  if (navigateur) {
    afficher('Base locale — Chromium (IndexedDB réel)', navigateur);
    casse ||= !navigateur.journalIntact || navigateur.entreesJournalApresEcritures !== navigateur.ecritures;
  } else {
    console.log(`Chromium absent (${CHROMIUM}) : mesure navigateur ignorée.`);
  }
} catch (e) {
  console.error('Banc interrompu :', e);
  casse = true;
} finally {
  await effacer(dossier);
}
// The other benchmarks, each on its own: one that breaks does not stop the next.
const BANCS = [
  ['./hachage.mjs', 'executerBancHachage', 'Banc de hachage interrompu :'],
  ['./cadre.mjs', 'executerBancCadre', 'Banc du cadre interrompu :'],
  ['./documents.mjs', 'executerBancDocuments', 'Banc documents interrompu :'],
  ['./ecran-module.mjs', 'executerBancEcranModule', "Banc de l'écran de module interrompu :"],
  ['./demarrage.mjs', 'executerBancDemarrage', 'Banc du démarrage interrompu :'],
  ['./echanges.mjs', 'executerBancEchanges', 'Banc des sauvegardes et paquets interrompu :'],
  ['./lan.mjs', 'executerBancLan', 'Banc du partage Wi-Fi interrompu :'],
  ['./jour.mjs', 'executerBancJour', "Banc d'aujourd'hui à l'atelier interrompu :"],
  ['./panne-partage.mjs', 'executerBancPanne', 'Banc de la panne pendant le partage interrompu :'],
];
for (const [module, fonction, interrompu] of BANCS) {
  try {
    casse = (await (await import(module))[fonction]()) || casse;
  } catch (e) {
    console.error(interrompu, e);
    casse = true;
  }
}
process.exit(casse ? 1 : 0);
