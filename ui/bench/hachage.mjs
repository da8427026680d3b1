// Hashing benchmark: one account hash in Chromium with Web Crypto and with the
// fallback, each as a ratio to Node's native pbkdf2Sync measured in the same
// run. Returns true when something broke (a wrong hash), never on speed.
import { pbkdf2Sync } from 'node:crypto';
import { createServer } from 'node:http';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const ici = dirname(fileURLToPath(import.meta.url));
const CHROMIUM = process.env.KORVEL_CHROMIUM ?? '/usr/bin/chromium';
const ARGS_CHROMIUM = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run',
];
const OBJECTIFS = { 'Web Crypto': 1.3, 'secours (@noble/hashes, bloc SHA-256)': 3 };

function natifMs(tours = 3) {
  const temps = [];
  let hex = '';
  for (let i = 0; i < tours; i++) {
    const t0 = performance.now();
    hex = pbkdf2Sync('042137', Buffer.from('00ff10a0b1c2d3e4f5061728394a5b6c', 'hex'), 600_000, 32, 'sha256').toString('hex');
    temps.push(performance.now() - t0);
  }
  temps.sort((a, b) => a - b);
  return { ms: temps[Math.floor(tours / 2)], hex };
}

async function dansChromium(fichier) {
  const code = await readFile(fichier);
  const page =
    '<!doctype html><meta charset="utf-8"><script type="module">' +
    "import { executerBancHachage } from './hachage.js'; window.executerBancHachage = executerBancHachage;</script>";
  const serveur = createServer((req, res) => {
    if (req.url === '/hachage.js') res.writeHead(200, { 'content-type': 'text/javascript' }).end(code);
    else res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page);
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  const { chromium } = await import('playwright-core');
  const navigateur = await chromium.launch({ executablePath: CHROMIUM, args: ARGS_CHROMIUM });
  try {
    const onglet = await navigateur.newPage();
    await onglet.goto(`http://127.0.0.1:${serveur.address().port}/`);
    await onglet.waitForFunction(() => typeof window.executerBancHachage === 'function');
    return await onglet.evaluate(() => window.executerBancHachage());
  } finally {
    await navigateur.close();
    serveur.close();
  }
}

export async function executerBancHachage() {
  console.log('Hachage des comptes — PBKDF2-HMAC-SHA-256, 600 000 itérations, 1 hacherSecret');
  if (!existsSync(CHROMIUM)) {
    console.log(`  Chromium absent (${CHROMIUM}) : mesure ignorée.`);
    return false;
  }
  const dossier = await mkdtemp(join(tmpdir(), 'korvel-banc-hachage-'));
  try {
    await build({
      configFile: false,
      logLevel: 'silent',
      build: {
        lib: { entry: join(ici, 'hachage-scenario.ts'), formats: ['es'], fileName: () => 'hachage.js' },
        outDir: dossier,
        emptyOutDir: true,
        minify: false,
        target: 'es2022',
      },
    });
    const avant = natifMs();
    const mesures = await dansChromium(join(dossier, 'hachage.js'));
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
    }
    return casse;
  } finally {
    await rm(dossier, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancHachage()) ? 1 : 0);
}
