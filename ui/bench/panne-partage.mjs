// kill -9 of the whole window (host and web engine) during a burst of phone
// saves: the real-window scenario of e2e/partage-panne.e2e.ts with a larger
// burst, run under Xvfb. Prints how many saves the phones were told are saved,
// how many were lost and how many journalled more than once. Returns true only
// when one was lost or journalled twice.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
const SAUVEGARDES = Number(process.env.BENCH_PANNE_SAUVEGARDES ?? 600);

export async function executerBancPanne() {
  console.log(`Panne de la fenêtre pendant ${SAUVEGARDES}+ enregistrements de deux téléphones`);
  if (!existsSync(resolve(ici, '..', '..', 'build', 'korvel-vestora'))) {
    console.log('  application non construite : banc ignoré');
    return false;
  }
  const commande = process.env.DISPLAY ? ['npx'] : ['xvfb-run', '-a', 'npx'];
  const r = spawnSync(
    commande[0],
    [...commande.slice(1), 'vitest', 'run', '--config', 'vitest.e2e.config.ts', 'e2e/partage-panne.e2e.ts'],
    { cwd: resolve(ici, '..'), env: { ...process.env, KORVEL_PANNE_SAUVEGARDES: String(SAUVEGARDES) }, encoding: 'utf8' },
  );
  const ligne = /panne : .*/.exec(`${r.stdout}${r.stderr}`)?.[0];
  console.log(`  ${ligne ?? 'aucun compte rendu'}`);
  if (r.status !== 0) console.log(`  ÉCHEC du scénario (code ${r.status})`);
  return r.status !== 0;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancPanne()) ? 1 : 0);
}
