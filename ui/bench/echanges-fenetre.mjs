// A 40 MB file saved through the real window (WebKitGTK under Xvfb, driven
// by WebKitWebDriver) in the chunks the interface sends, against the page's
// own JSON.stringify + JSON.parse of a text of the same size in the same run;
// and a 10 000-record snapshot handed to the LAN server. Reports, never judges.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { ligneResultat, mediane } from './outils.mjs';

const ici = dirname(fileURLToPath(import.meta.url));
const BINAIRE = process.env.KORVEL_BINAIRE ?? resolve(ici, '..', '..', 'build', 'korvel-vestora');
const TAILLE = 40 << 20;
const MORCEAU = 2 << 20;

const portLibre = () =>
  new Promise((ok, ko) => {
    const s = createServer();
    s.once('error', ko);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });

async function requete(base, methode, chemin, corps) {
  const r = await fetch(`${base}${chemin}`, {
    method: methode,
    headers: { 'Content-Type': 'application/json' },
    body: corps === undefined ? undefined : JSON.stringify(corps),
  });
  const json = await r.json();
  if (!r.ok) throw new Error(`WebDriver ${methode} ${chemin}: ${JSON.stringify(json.value)}`);
  return json.value;
}

// In the page: the interface's chunked protocol, timed, then the JSON reference.
// As the interface does: chunks of 2 MiB, as request bodies when the bridge
// takes them, else as Base64 messages.
const SCRIPT = `
  const fini = arguments[arguments.length - 1];
  const [taille, morceau] = arguments;
  const h = window.__KORVEL_HOST__;
  const corps = h.corps === true;
  const octets = new Uint8Array(taille);
  for (let i = 0; i < taille; i++) octets[i] = (i * 7 + (i >> 8)) & 255;
  (async () => {
    let bloc = 0, dernier = performance.now(), actif = true;
    const canal = new MessageChannel();
    canal.port1.onmessage = () => { const t = performance.now(); bloc = Math.max(bloc, t - dernier); dernier = t; if (actif) canal.port2.postMessage(null); };
    canal.port2.postMessage(null);
    const t0 = performance.now();
    const transfert = await h.invoke('enregistrer_fichier_debut', { dossierApp: 'KORVEL Vestora', nomFichier: 'banc-40mo.bin', taille, ouvrirApres: false });
    for (let p = 0; p < taille; p += morceau) {
      const o = octets.subarray(p, Math.min(taille, p + morceau));
      if (corps) {
        await h.envoyer('enregistrer_fichier_morceau', { transfert, position: p }, o);
      } else {
        let b = ''; for (let i = 0; i < o.length; i += 0x8000) b += String.fromCharCode(...o.subarray(i, i + 0x8000));
        await h.invoke('enregistrer_fichier_morceau', { transfert, position: p, contenuBase64: btoa(b) });
      }
    }
    const chemin = await h.invoke('enregistrer_fichier_fin', { transfert });
    const ms = performance.now() - t0;
    actif = false;
    const texte = new TextDecoder('latin1').decode(octets);
    const t1 = performance.now();
    const copie = JSON.parse(JSON.stringify(texte));
    const json = performance.now() - t1;
    fini({ chemin, ms, json, bloc, longueur: copie.length, corps });
  })().catch((e) => fini({ erreur: String(e && e.message || e) }));`;

// In the page: a snapshot of 10 000 order records handed to the LAN state, timed end to end.
const SCRIPT_SNAPSHOT = `
  const fini = arguments[arguments.length - 1];
  const commandes = Array.from({ length: 10000 }, (_, i) => ({
    id: 'c-' + i, op_uuid: 'op-' + i, version_enregistrement: 1, cree_le: '2026-11-29T08:00:00.000Z',
    modifie_le: '2026-11-29T08:00:00.000Z', est_exemple: false, est_formation: false,
    numero_commande: 'CMD-' + String(i).padStart(6, '0'), nom_cliente: 'Cliente « ' + i + ' »', telephone: '06 12 34 56 78',
    modele: 'Robe portefeuille', tissu: 'Wax', date_commande: '01/12/2026', date_essayage: '08/12/2026',
    date_livraison: '15/12/2026', statut: 'En cours', prix_facon: 25000 + i, acompte: 10000, reste: 15000 + i,
    notes: 'Ourlet à reprendre, manches trois-quarts.',
  }));
  const snapshotJson = JSON.stringify({ app_nom: 'KORVEL', app_version: '1.0.1', identifiant_paquet: 'com.korvel.vestora',
    structure: {}, comptes: [], invitations: [], tables: { commandes_couture: commandes } });
  const h = window.__KORVEL_HOST__;
  (async () => {
    // The interface pushes a text it already holds: let the collector clear the
    // 10 000 objects built above before timing, so it does not land in the measure.
    await new Promise((ok) => setTimeout(ok, 300));
    let t0 = performance.now();
    if (h.corps === true) await h.envoyer('maj_snapshot_wifi', {}, snapshotJson, 'snapshotJson');
    else await h.invoke('maj_snapshot_wifi', { snapshotJson });
    const ms = performance.now() - t0;
    // The same snapshot as a bridge message, for comparison in the same run.
    await new Promise((ok) => setTimeout(ok, 300));
    t0 = performance.now();
    await h.invoke('maj_snapshot_wifi', { snapshotJson });
    const message = performance.now() - t0;
    fini({ ms, message, taille: snapshotJson.length });
  })().catch((e) => fini({ erreur: e.message }));`;

export async function executerBancFenetre() {
  console.log('Enregistrement de 40 Mo par la fenêtre réelle (WebKitGTK)');
  if (!existsSync(BINAIRE)) {
    console.log(`  Application absente (${BINAIRE}) : mesure ignorée.`);
    return false;
  }
  const maison = mkdtempSync(join(tmpdir(), 'korvel-banc-fenetre-'));
  const port = await portLibre();
  const env = { ...process.env, HOME: maison, XDG_CONFIG_HOME: join(maison, '.config') };
  const commande = process.env.DISPLAY
    ? ['WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1']]
    : ['xvfb-run', ['-a', 'WebKitWebDriver', `--port=${port}`, '--host=127.0.0.1']];
  const pilote = spawn(commande[0], commande[1], { stdio: 'ignore', env, detached: true });
  const base = `http://127.0.0.1:${port}`;
  let session;
  try {
    for (let i = 0; i < 150; i++) {
      try {
        if ((await fetch(`${base}/status`)).ok) break;
      } catch {
        /* not listening yet */
      }
      await new Promise((ok) => setTimeout(ok, 100));
    }
    const ouverte = await requete(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          browserName: 'korvel-vestora',
          'webkitgtk:browserOptions': { binary: BINAIRE, args: ['--automation', '--donnees', join(maison, 'donnees')] },
        },
      },
    });
    session = ouverte.sessionId;
    for (let i = 0; i < 200; i++) {
      const pret = await requete(base, 'POST', `/session/${session}/execute/sync`, {
        script: 'return typeof window.__KORVEL_HOST__?.invoke',
        args: [],
      });
      if (pret === 'function') break;
      await new Promise((ok) => setTimeout(ok, 100));
    }
    const mesures = [];
    for (let i = 0; i < 3; i++) {
      const m = await requete(base, 'POST', `/session/${session}/execute/async`, {
        script: SCRIPT,
        args: [TAILLE, MORCEAU],
      });
      if (m.erreur) throw new Error(m.erreur);
      mesures.push(m);
    }
    const fichier = readFileSync(mesures[0].chemin);
    let intact = fichier.length === TAILLE;
    for (let i = 0; intact && i < TAILLE; i += 4093) intact = fichier[i] === ((i * 7 + (i >> 8)) & 255);
    console.log(
      mesures[0].corps
        ? '  morceaux de 2 Mio envoyés comme corps de requête'
        : '  morceaux de 2 Mio en Base64 par les messages du pont',
    );
    const ms = mediane(mesures.map((m) => m.ms));
    const json = mediane(mesures.map((m) => m.json));
    console.log(
      `  enregistrement ${ms.toFixed(0)} ms (mesures ${mesures.map((m) => m.ms.toFixed(0)).join(', ')}), JSON.stringify + JSON.parse ${json.toFixed(0)} ms`,
    );
    ligneResultat('rapport enregistrement / aller-retour JSON', `${(ms / json).toFixed(2)} ×`, '≤ 2 ×', ms <= 2 * json);
    console.log(`  plus long blocage de la page pendant l'enregistrement : ${mediane(mesures.map((m) => m.bloc)).toFixed(0)} ms`);
    if (!intact) console.log('  FICHIER ALTÉRÉ');
    const snapshots = [];
    for (let i = 0; i < 5; i++) {
      const m = await requete(base, 'POST', `/session/${session}/execute/async`, { script: SCRIPT_SNAPSHOT, args: [] });
      if (m.erreur) throw new Error(m.erreur);
      snapshots.push(m);
    }
    const msSnapshot = mediane(snapshots.map((m) => m.ms));
    ligneResultat(
      `maj_snapshot_wifi, 10 000 fiches (${(snapshots[0].taille / 1e6).toFixed(1)} Mo)`,
      `${msSnapshot.toFixed(0)} ms`,
      '< 100 ms',
      msSnapshot < 100,
    );
    console.log(
      `  mesures ${snapshots.map((m) => m.ms.toFixed(0)).join(', ')} ms ; charge de la machine ${loadavg()
        .map((c) => c.toFixed(2))
        .join(' ')}`,
    );
    console.log(`  le même snapshot par un message du pont : ${mediane(snapshots.map((m) => m.message)).toFixed(0)} ms`);
    return !intact;
  } finally {
    if (session) await requete(base, 'DELETE', `/session/${session}`).catch(() => undefined);
    try {
      process.kill(-pilote.pid);
    } catch {
      /* already gone */
    }
    rmSync(maison, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.exit((await executerBancFenetre()) ? 1 : 0);
}
