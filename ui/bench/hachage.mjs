// Hashing benchmark: one account hash in Chromium with Web Crypto and with the
// fallback, each as a ratio to Node's native pbkdf2Sync. Other work on the
// machine slows both sides by turns, so the runs alternate: each tour derives
// natively, then in the page, then natively again, and the ratio is the
// median of the tours' own ratios. A shared or virtual machine also changes
// speed for seconds at a time (the same native derivation here went from 61
// to 112 ms between two runs with nothing else running), and not always for
// both kinds of code: the native derivation uses the processor's SHA
// instructions, the fallback plain integer arithmetic, and a busy neighbour
// on the same physical core can slow the second alone (the fallback then took
// 300 ms against its usual 190 while the native runs held at 130). So each
// tour also times a fixed stretch of the same compression in Node before and
// after, a witness of the machine's speed for such code: a tour whose two
// native runs disagree, or whose witness ran slower than the run's fastest,
// compares two different machines and is set aside when enough steady tours
// remain. Returns true when something broke (a wrong hash), never on speed.
import { pbkdf2Sync } from 'node:crypto';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  avecChromium,
  chromiumAbsent,
  construire,
  dossierTemporaire,
  effacer,
  mediane,
  pageScenario,
  servir,
} from './outils.mjs';

const NOM_SECOURS = 'secours (SHA-256 déroulé)';
const OBJECTIFS = { 'Web Crypto': 1.3, [NOM_SECOURS]: 2 };
const BLOC_MAX_MS = 50;
const TOURS = 7;
/** Two native runs of one tour further apart than this, or its witness this much slower than the run's fastest: the machine changed speed. */
const ECART_STABLE = 0.2;
const TOURS_STABLES_MIN = 3;
/** Iterations of the witness: about 20 ms on a desktop PC. */
const ITERATIONS_TEMOIN = 60_000;

function natif() {
  const cpu0 = process.cpuUsage();
  const t0 = performance.now();
  const hex = pbkdf2Sync('042137', Buffer.from('00ff10a0b1c2d3e4f5061728394a5b6c', 'hex'), 600_000, 32, 'sha256').toString('hex');
  const ms = performance.now() - t0;
  const cpu = process.cpuUsage(cpu0);
  return { ms, cpuMs: (cpu.user + cpu.system) / 1000, hex };
}

/**
 * CPU time of the page's main thread, ms, as Chromium reports it for that
 * page alone: the time the fallback really computed, whatever else the
 * machine (or another renderer, such as the spare one Chromium starts) was
 * doing. Undefined where the browser does not report it.
 */
async function horlogeProcesseurPage(onglet) {
  try {
    const cdp = await onglet.context().newCDPSession(onglet);
    await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
    const lire = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const t = metrics.find((m) => m.name === 'ThreadTime')?.value;
      return typeof t === 'number' && t > 0 ? t * 1000 : NaN;
    };
    if (!Number.isFinite(await lire())) return undefined;
    return lire;
  } catch {
    return undefined;
  }
}

/**
 * The witness: the fallback's own compression run in Node for a fixed number
 * of iterations, CPU ms. Its speed follows the machine's for the page's code.
 */
async function preparerTemoin(dossier) {
  // A folder of its own: a build empties the folder it writes to.
  const fichier = await construire('../src/access/sha256-deroule.ts', join(dossier, 'temoin'), 'deroule.mjs');
  const { IV_SHA256, iterer } = await import(pathToFileURL(fichier).href);
  const etats = [0, 1, 2, 3, 4].map((k) => Int32Array.from(IV_SHA256, (v) => v ^ k));
  const temoin = () => {
    const cpu0 = process.cpuUsage();
    for (let fait = 0; fait < ITERATIONS_TEMOIN; fait += 500) iterer(...etats, 500);
    const cpu = process.cpuUsage(cpu0);
    return (cpu.user + cpu.system) / 1000;
  };
  for (let i = 0; i < 10; i++) temoin();
  return temoin;
}

/** The two native runs around a page run: their mean, and how far apart they are. */
function moyenneNatif(a, b) {
  const ecart = Math.abs(a.cpuMs - b.cpuMs) / Math.min(a.cpuMs, b.cpuMs);
  return { ms: (a.ms + b.ms) / 2, cpuMs: (a.cpuMs + b.cpuMs) / 2, hex: a.hex === b.hex ? a.hex : 'différents', ecart };
}

const charge = () => loadavg()[0].toFixed(2);
const ligne = (libelle, ms, suite = '') => console.log(`  ${libelle.padEnd(48)} ${ms.toFixed(0).padStart(6)} ms${suite}`);
const rapport = (r) => `${r.toFixed(2).padStart(5)}× natif`;

async function mesurer(navigateur, dossier, temoin) {
  const site = await servir(dossier, pageScenario('hachage.js', 'bancHachage'));
  const onglet = await navigateur.newPage();
  try {
    await onglet.goto(site.url);
    await onglet.waitForFunction(() => typeof window.bancHachage === 'function');
    const etape = (e) => onglet.evaluate((x) => window.bancHachage(x), e);
    const horloge = await horlogeProcesseurPage(onglet);

    const premiere = await etape('premiere');
    const tours = [];
    for (let i = 0; i < TOURS; i++) {
      const temoinAvant = temoin();
      const n = natif();
      const avant = await horloge?.();
      const secours = await etape('secours');
      const cpuSecours = horloge ? (await horloge()) - avant : NaN;
      const apres = natif();
      const temoinApres = temoin();
      const webcrypto = await etape('webcrypto');
      tours.push({
        natif: moyenneNatif(n, apres),
        temoin: Math.max(temoinAvant, temoinApres),
        secours: { ...secours, cpuMs: cpuSecours },
        webcrypto,
      });
    }
    // The slower libraries, once each, only to compare.
    const autres = [
      ['@noble/hashes pbkdf2Async', await etape('noble')],
      ['hash-wasm pbkdf2', await etape('wasm')],
    ];
    return { premiere, tours, autres };
  } finally {
    await onglet.close();
    await site.fermer();
  }
}

export async function executerBancHachage() {
  console.log('Hachage des comptes — PBKDF2-HMAC-SHA-256, 600 000 itérations, 1 hacherSecret');
  if (chromiumAbsent()) return false;
  const dossier = await dossierTemporaire('korvel-banc-hachage-');
  try {
    await construire('hachage-scenario.ts', dossier, 'hachage.js');
    const chargeAvant = charge();
    const temoin = await preparerTemoin(dossier);
    const { premiere, tours: tousLesTours, autres } = await avecChromium((n) => mesurer(n, dossier, temoin));
    const temoinMin = Math.min(...tousLesTours.map((t) => t.temoin));
    for (const t of tousLesTours) t.lenteur = t.temoin / temoinMin - 1;
    const stables = tousLesTours.filter((t) => t.natif.ecart <= ECART_STABLE && t.lenteur <= ECART_STABLE);
    const tours = stables.length >= TOURS_STABLES_MIN ? stables : tousLesTours;
    const pourcents = (valeurs) => valeurs.map((v) => `${(100 * v).toFixed(0)} %`).join(', ');
    console.log(
      `  ${TOURS} tours alternés (témoin, natif, la page, natif, témoin) ; charge de la machine ${chargeAvant} → ${charge()}`,
    );
    console.log(`  écart entre les deux natifs de chaque tour : ${pourcents(tousLesTours.map((t) => t.natif.ecart))}`);
    console.log(`  témoin plus lent que le plus rapide de : ${pourcents(tousLesTours.map((t) => t.lenteur))}`);
    console.log(
      `  ${tours.length} tours retenus` +
        (tours === stables ? ` (écarts ≤ ${100 * ECART_STABLE} %)` : ' (machine instable : tous)'),
    );

    const attendu = tousLesTours[0].natif.hex;
    const natifMs = mediane(tours.map((t) => t.natif.ms));
    ligne(
      'Node pbkdf2Sync (référence native)',
      natifMs,
      `  (processeur ${mediane(tours.map((t) => t.natif.cpuMs)).toFixed(0)} ms)`,
    );
    let casse = tousLesTours.some((t) => t.natif.hex !== attendu);
    // Each judged against the native runs of its own tour: the median of the
    // tours' ratios, and their spread.
    const resumer = (ratios) => rapport(mediane(ratios));
    const ecart = (ratios) => `  (tours ${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`;
    const verdict = (nom, ratios) => {
      const but = OBJECTIFS[nom];
      return `  objectif ≤ ${but}×  ${mediane(ratios) <= but ? 'atteint' : 'NON ATTEINT'}`;
    };
    const juste = (mesures) => {
      const j = mesures.every((m) => m.hex === attendu);
      casse ||= !j;
      return j ? '' : '  HACHAGE FAUX';
    };

    const webcrypto = tours.map((t) => t.webcrypto);
    const ratiosWeb = webcrypto.map((m, i) => m.ms / tours[i].natif.ms);
    ligne(
      'Chromium Web Crypto',
      mediane(webcrypto.map((m) => m.ms)),
      `  ${resumer(ratiosWeb)}${verdict('Web Crypto', ratiosWeb)}${ecart(ratiosWeb)}${juste(webcrypto)}`,
    );

    // The fallback runs on the page's main thread only, so where its CPU time
    // can be read the goal is judged on it: waiting for a core that another
    // program holds is not the fallback's cost, and it falls on either side
    // unevenly. The wall-clock ratio stays beside it.
    const secours = tours.map((t) => t.secours);
    const ratiosSecours = secours.map((m, i) => m.ms / tours[i].natif.ms);
    const ratiosCpu = secours.map((m, i) => m.cpuMs / tours[i].natif.cpuMs);
    const parCpu = ratiosCpu.every(Number.isFinite);
    const suiteHorloge = parCpu ? '  (horloge)' : verdict(NOM_SECOURS, ratiosSecours);
    ligne(
      `Chromium ${NOM_SECOURS}`,
      mediane(secours.map((m) => m.ms)),
      `  ${resumer(ratiosSecours)}${suiteHorloge}${ecart(ratiosSecours)}${juste(secours)}`,
    );
    if (parCpu) {
      const cpuMs = mediane(secours.map((m) => m.cpuMs));
      ligne(
        '  en temps processeur (sans les attentes)',
        cpuMs,
        `  ${resumer(ratiosCpu)}${verdict(NOM_SECOURS, ratiosCpu)}${ecart(ratiosCpu)}`,
      );
    }
    casse ||= premiere.hex !== attendu;
    ligne('  première de la page (moteur pas encore prêt)', premiere.ms, `  ${rapport(premiere.ms / natifMs)}  (comparaison)`);
    const atteint = premiere.blocMaxMs <= BLOC_MAX_MS ? 'atteint' : 'NON ATTEINT';
    ligne('  page bloquée au plus (fil principal)', premiere.blocMaxMs, `  objectif ≤ ${BLOC_MAX_MS} ms  ${atteint}`);

    for (const [nom, m] of autres) ligne(`Chromium ${nom}`, m.ms, `  ${rapport(m.ms / natifMs)}  (comparaison)${juste([m])}`);
    return casse;
  } finally {
    await effacer(dossier);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancHachage()) ? 1 : 0);
}
