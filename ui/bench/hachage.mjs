// Hashing benchmark: one account hash in Chromium with Web Crypto and with the
// fallback, each as a ratio to Node's native pbkdf2Sync measured in the same
// run. Returns true when something broke (a wrong hash), never on speed.
import { pbkdf2Sync } from 'node:crypto';
import { fileURLToPath } from 'node:url';
import { avecChromium, chromiumAbsent, construire, dossierTemporaire, effacer, executerScenario, mediane } from './outils.mjs';

const OBJECTIFS = { 'Web Crypto': 1.3, 'secours (SHA-256 déroulé)': 2 };
const BLOC_MAX_MS = 50;

function natifMs(tours = 3) {
  const temps = [];
  let hex = '';
  for (let i = 0; i < tours; i++) {
    const t0 = performance.now();
    hex = pbkdf2Sync('042137', Buffer.from('00ff10a0b1c2d3e4f5061728394a5b6c', 'hex'), 600_000, 32, 'sha256').toString('hex');
    temps.push(performance.now() - t0);
  }
  return { ms: mediane(temps), hex };
}

export async function executerBancHachage() {
  console.log('Hachage des comptes — PBKDF2-HMAC-SHA-256, 600 000 itérations, 1 hacherSecret');
  if (chromiumAbsent()) return false;
  const dossier = await dossierTemporaire('korvel-banc-hachage-');
  try {
    await construire('hachage-scenario.ts', dossier, 'hachage.js');
    const avant = natifMs();
    const mesures = await avecChromium((n) => executerScenario(n, dossier, 'hachage.js', 'executerBancHachage'));
    const apres = natifMs();
    const natif = { ms: (avant.ms + apres.ms) / 2, hex: avant.hex };
    console.log(`  ${'Node pbkdf2Sync (référence native)'.padEnd(48)} ${natif.ms.toFixed(0).padStart(6)} ms`);
    let casse = false;
    for (const m of mesures) {
      const ratio = m.ms / natif.ms;
      const but = OBJECTIFS[m.nom];
      const juste = m.hex === natif.hex;
      casse ||= !juste;
      const verdict = but === undefined ? '(comparaison)' : `objectif ≤ ${but}×  ${ratio <= but ? 'atteint' : 'NON ATTEINT'}`;
      console.log(
        `  ${`Chromium ${m.nom}`.padEnd(48)} ${m.ms.toFixed(0).padStart(6)} ms  ${ratio.toFixed(2).padStart(5)}× natif  ${verdict}${juste ? '' : '  HACHAGE FAUX'}`,
      );
      if (m.premiereMs !== undefined) {
        console.log(
          `  ${'  première de la page (moteur pas encore prêt)'.padEnd(48)} ${m.premiereMs.toFixed(0).padStart(6)} ms  ${(m.premiereMs / natif.ms).toFixed(2).padStart(5)}× natif  (comparaison)`,
        );
      }
      if (m.blocMaxMs !== undefined) {
        const atteint = m.blocMaxMs <= BLOC_MAX_MS ? 'atteint' : 'NON ATTEINT';
        console.log(
          `  ${'  page bloquée au plus (fil principal)'.padEnd(48)} ${m.blocMaxMs.toFixed(0).padStart(6)} ms  objectif ≤ ${BLOC_MAX_MS} ms  ${atteint}`,
        );
      }
    }
    return casse;
  } finally {
    await effacer(dossier);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancHachage()) ? 1 : 0);
}
