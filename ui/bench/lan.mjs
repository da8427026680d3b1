// Pull-cycle benchmark of the principal's LAN bridge, in Debian's Chromium:
// 20 000 orders, one cycle with no change and one with 50 changes pulled from
// phones, each with the longest main-thread block. Returns true only when
// something broke.
import { fileURLToPath } from 'node:url';
import {
  avecChromium, chromiumAbsent, construire, dossierTemporaire, effacer, executerScenario, ligneResultat as ligne,
} from './outils.mjs';

const BLOC_MAX_MS = 50;
const f0 = (n) => n.toFixed(0);

export async function executerBancLan() {
  console.log('Partage Wi-Fi — cycle tirer-et-publier du poste principal (20 000 commandes)');
  if (chromiumAbsent()) return false;
  const dossier = await dossierTemporaire('korvel-banc-lan-');
  try {
    await construire('lan-scenario.ts', dossier, 'lan.js', { react: true });
    const r = await avecChromium((n) => executerScenario(n, dossier, 'lan.js', 'executerBancLan', { fiches: 20_000, mutations: 50 }));
    console.log(`  snapshot : ${(r.octetsSnapshot / 1e6).toFixed(1)} Mo de texte`);
    ligne('activation du partage (première construction)', `${f0(r.premiereConstructionMs)} ms`, '', undefined);
    ligne('  page bloquée au plus', `${f0(r.premiereConstructionBlocMs)} ms`, `≤ ${BLOC_MAX_MS} ms`, r.premiereConstructionBlocMs <= BLOC_MAX_MS);
    ligne('cycle sans changement (médiane)', `${r.sansChangementMs.toFixed(1)} ms`, '', undefined);
    ligne('  page bloquée au plus', `${f0(r.sansChangementBlocMs)} ms`, `≤ ${BLOC_MAX_MS} ms`, r.sansChangementBlocMs <= BLOC_MAX_MS);
    ligne('cycle après une modification locale (médiane)', `${f0(r.reconstructionMs)} ms`, '', undefined);
    ligne('  page bloquée au plus', `${f0(r.reconstructionBlocMs)} ms`, `≤ ${BLOC_MAX_MS} ms`, r.reconstructionBlocMs <= BLOC_MAX_MS);
    ligne(`cycle avec ${r.mutations} mutations tirées (médiane)`, `${f0(r.avecMutationsMs)} ms`, '', undefined);
    ligne('  page bloquée au plus', `${f0(r.avecMutationsBlocMs)} ms`, `≤ ${BLOC_MAX_MS} ms`, r.avecMutationsBlocMs <= BLOC_MAX_MS);
    const casse = r.appliquees !== r.attendues;
    if (casse) console.log(`  MUTATIONS PERDUES : ${r.appliquees} appliquées et publiées sur ${r.attendues}`);
    return casse;
  } finally {
    await effacer(dossier);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancLan()) ? 1 : 0);
}
