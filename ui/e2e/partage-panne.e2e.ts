// A kill -9 of the whole window while two phones save orders in a burst: the
// real application (WebKitGTK under Xvfb) shares; two phones, signed in over
// the LAN API, post new orders one after the other and count those they were
// told are saved; the window (host and web processes) is killed mid-burst,
// started again, and sharing is switched on again. Every order a phone was told
// is saved must then be in the store, journalled exactly once.
// `KORVEL_PANNE_SAUVEGARDES` sets the size of the burst (the bench runs more).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { SessionApp } from './outils/webdriver';
import {
  demarrerPiloteMaison,
  entrerEnProprietaireFenetre,
  FENETRE_DISPONIBLE,
  scriptCliquer,
  type PiloteMaison,
} from './outils/fenetre';
import { NOM_BASE } from './outils/proprietaire';

const SAUVEGARDES = Number(process.env.KORVEL_PANNE_SAUVEGARDES ?? 200);
const T = 'commandes_couture';
const PIN = 'ab'.repeat(32);
const COLLABORATRICE = {
  id: 'e2e-fatou',
  identifiant: 'fatou.d',
  nom_complet: 'Fatou Diallo',
  role: 'operateur',
  actif: true,
  premier_acces: false,
  sel_hex: '0'.repeat(32),
  pin_hash_hex: PIN,
};

/** Owner let in, sharing switched on; the server's port. */
async function partager(app: SessionApp): Promise<number> {
  await entrerEnProprietaireFenetre(app, { comptes: [COLLABORATRICE] });
  await app.attendre<boolean>(scriptCliquer('nav[aria-label="Navigation principale"] button', /^Équipe/), (v) => v);
  await app.attendre<boolean>(scriptCliquer('button', /^Activer le partage Wi-Fi local/), (v) => v);
  const actif = await app.attendre<string>(
    `return document.querySelector('[data-testid="etat-partage-lan"]')?.textContent ?? ''`,
    (v) => v.startsWith('Actif · '),
  );
  return Number(/:(\d+)\/?$/.exec(actif)![1]);
}

/** The orders' ids in the store, and how many CREATION entries each has in the journal. */
function lireStore(app: SessionApp): Promise<{ ids: string[]; creations: Record<string, number> }> {
  return app.executerAsync(
    `const fini = arguments[arguments.length - 1];
     const o = indexedDB.open(arguments[0]);
     o.onsuccess = () => {
       const tx = o.result.transaction([arguments[1], 'journal']);
       const ids = tx.objectStore(arguments[1]).getAllKeys();
       const journal = tx.objectStore('journal').getAll();
       tx.oncomplete = () => {
         o.result.close();
         const creations = {};
         for (const e of journal.result) if (e.action === 'CREATION') creations[e.cible] = (creations[e.cible] ?? 0) + 1;
         fini({ ids: ids.result, creations });
       };
     };`,
    NOM_BASE,
    T,
  );
}

/** The application's process and everything it started (the web engine's processes). */
function tuerFenetre(donnees: string): number {
  const racines = execFileSync('pgrep', ['-f', `korvel-vestora.*${donnees}`])
    .toString()
    .trim()
    .split(/\s+/)
    .filter(Boolean);
  const tous = new Set<string>();
  const parcourir = (pid: string) => {
    if (tous.has(pid)) return;
    tous.add(pid);
    let enfants = '';
    try {
      enfants = execFileSync('pgrep', ['-P', pid]).toString();
    } catch {
      /* no children */
    }
    for (const e of enfants.trim().split(/\s+/).filter(Boolean)) parcourir(e);
  };
  racines.forEach(parcourir);
  for (const pid of tous) {
    try {
      process.kill(Number(pid), 'SIGKILL');
    } catch {
      /* already gone */
    }
  }
  return tous.size;
}

/** A phone signed in over the LAN API, saving new orders one after the other while it gets answers. */
async function telephone(port: number, numero: number, arret: { stop: boolean }, acquittees: string[]): Promise<void> {
  const base = `http://127.0.0.1:${port}/api/wifi`;
  const connexion = await fetch(`${base}/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      identifiant: 'fatou.d',
      pin_hash_hex: PIN,
      device_label: `Téléphone ${numero}`,
      appareil_id: `tel-${numero}`,
    }),
  }).then((r) => r.json() as Promise<{ token?: string }>);
  if (!connexion.token) throw new Error(`Connexion refusée : ${JSON.stringify(connexion)}`);
  for (let i = 0; !arret.stop; i++) {
    const id = `panne-${numero}-${i}`;
    try {
      const r = await fetch(`${base}/mutate`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${connexion.token}` },
        body: JSON.stringify({
          op_uuid: `op-${id}`,
          type: 'upsert',
          table: T,
          record: { id, client: `Cliente ${numero}-${i}`, nb_tenues: 1 },
        }),
      });
      const json = (await r.json()) as { ok?: boolean };
      if (r.status === 200 && json.ok === true) acquittees.push(id);
    } catch {
      return; // the window is gone: this phone was told nothing more
    }
  }
}

describe.skipIf(!FENETRE_DISPONIBLE)('panne de la fenêtre pendant les enregistrements des téléphones', () => {
  let fenetre: PiloteMaison | undefined;
  let donnees: string;

  beforeAll(async () => {
    donnees = mkdtempSync(join(tmpdir(), 'korvel-panne-'));
    fenetre = await demarrerPiloteMaison();
  });
  afterAll(() => {
    fenetre?.arreter();
    rmSync(donnees, { recursive: true, force: true });
  });

  it('aucun enregistrement acquitté perdu, chacun journalisé une fois', async () => {
    let app = await fenetre!.pilote.ouvrirApplication(['--donnees', donnees]);
    const port = await partager(app);

    const acquittees: string[] = [];
    const arret = { stop: false };
    let echec: unknown = null;
    const telephones = [1, 2].map((n) => telephone(port, n, arret, acquittees).catch((e: unknown) => void (echec = e)));
    // Killed mid-burst, once the principal has had time for a few pulls.
    while (acquittees.length < SAUVEGARDES * 0.6 && !echec) await new Promise((ok) => setTimeout(ok, 20));
    if (echec) throw echec;
    const tues = tuerFenetre(donnees);
    await Promise.all(telephones);
    arret.stop = true;
    await app.fermer();

    app = await fenetre!.pilote.ouvrirApplication(['--donnees', donnees]);
    try {
      await partager(app);
      const attendues = new Set(acquittees);
      const fin = Date.now() + 60_000;
      let store = await lireStore(app);
      while (Date.now() < fin && acquittees.some((id) => !store.ids.includes(id))) {
        await new Promise((ok) => setTimeout(ok, 500));
        store = await lireStore(app);
      }
      const perdues = acquittees.filter((id) => !store.ids.includes(id));
      const doubles = Object.entries(store.creations).filter(([, n]) => n !== 1);
      console.log(
        `  panne : ${tues} processus tués ; ${attendues.size} enregistrements acquittés, ${perdues.length} perdus, ` +
          `${store.ids.length} commandes dans le store, ${doubles.length} journalisées plus d'une fois`,
      );
      expect(perdues).toEqual([]);
      expect(doubles).toEqual([]);
      for (const id of acquittees) expect(store.creations[`${T}:${id}`]).toBe(1);
    } finally {
      await app.fermer();
    }
  }, 300_000);
});
