// Exchange benchmark scenario, bundled and run in Chromium on a real IndexedDB:
// backup export and restore of 20 000 orders plus the other modules, and the
// import of a package of the same records. Reports times and the longest
// main-thread task seen during each; never judges.
import { BaseLocale } from '../src/core/base-locale';
import type { Fiche } from '../src/core/types-base';
import { accesEchanges } from '../src/exchange/acces-base';
import { lireOctetsFichier } from '../src/exchange/lire-fichier';
import { exporterSauvegarde, restaurerSauvegarde } from '../src/exchange/sauvegarde/operations-sauvegarde';
import { exporterPaquetSync, importerPaquetSync } from '../src/exchange/sync/operations-sync';
import { IDENTIFIANT_APPLICATION } from '../src/core/schema';
import { enregistrerFichier } from '../src/platform/enregistrer-fichier';
import { TABLES_MODULES } from '../src/core/modules/liste-modules';
import { champsCommande, TABLE_COMMANDES } from './commandes';

export const PHRASE = 'banc de sauvegarde';
export const MAINTENANT = Date.UTC(2026, 10, 29, 8, 15, 42, 123);

const meta = (id: string): Omit<Fiche, 'id'> & { id: string } => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: 1,
  cree_le: '2026-11-29T08:00:00.000Z',
  modifie_le: '2026-11-29T08:00:00.000Z',
  est_exemple: false,
  est_formation: false,
});

/** The records of the benchmark, in primary-key order, the same on every run and in Node. */
export function tablesBanc(commandes: number, autres: number): Record<string, Fiche[]> {
  const tables: Record<string, Fiche[]> = {};
  for (const table of TABLES_MODULES) {
    const n = table === TABLE_COMMANDES ? commandes : autres;
    tables[table] = Array.from({ length: n }, (_, i) => {
      const id = `${table.slice(0, 3)}-${String(i).padStart(6, '0')}`;
      const champs = table === TABLE_COMMANDES ? champsCommande(i, 5) : { designation: `Article ${i}`, quantite: i % 50, prix: 1000 + i };
      return { ...meta(id), ...champs } as Fiche;
    });
  }
  return tables;
}

/** The plaintext the export encrypts for these tables (empty settings). */
export function clairBanc(commandes: number, autres: number): string {
  return JSON.stringify({
    application: IDENTIFIANT_APPLICATION,
    exporte_le: new Date(MAINTENANT).toISOString(),
    structure: {},
    ...tablesBanc(commandes, autres),
  });
}

/** Longest task of the main thread while `f` runs (Long Tasks API: only tasks over 50 ms are reported). */
export const journalEtapes: string[] = [];
let t00 = 0;
const noter = (p: { etape: string; fraction?: number }) => {
  const d = journalEtapes.at(-1);
  const ligne = `${(performance.now() - t00).toFixed(0)} ${p.etape}`;
  if (!d || !d.endsWith(p.etape)) journalEtapes.push(ligne);
};
async function mesurer<T>(f: () => Promise<T>): Promise<{ ms: number; tacheMaxMs: number; resultat: T }> {
  let tacheMaxMs = 0;
  t00 = performance.now();
  const observateur = new PerformanceObserver((liste) => {
    for (const e of liste.getEntries()) {
      tacheMaxMs = Math.max(tacheMaxMs, e.duration);
      journalEtapes.push(`  tâche ${(e.startTime - t00).toFixed(0)} +${e.duration.toFixed(0)}`);
    }
  });
  observateur.observe({ entryTypes: ['longtask'] });
  const t0 = performance.now();
  const resultat = await f();
  const ms = performance.now() - t0;
  await new Promise((ok) => setTimeout(ok, 50));
  for (const e of observateur.takeRecords()) tacheMaxMs = Math.max(tacheMaxMs, e.duration);
  observateur.disconnect();
  return { ms, tacheMaxMs, resultat };
}

/** The saved Base64 as the file the user would pick. */
function fichierDepuisBase64(base64: string): Blob {
  const morceaux: Uint8Array[] = [];
  for (let i = 0; i < base64.length; i += 1 << 20) {
    const binaire = atob(base64.slice(i, i + (1 << 20)));
    const octets = new Uint8Array(binaire.length);
    for (let j = 0; j < binaire.length; j++) octets[j] = binaire.charCodeAt(j);
    morceaux.push(octets);
  }
  return new Blob(morceaux as BlobPart[], { type: 'application/json' });
}

export interface MesureEchanges {
  /** Steps and long tasks with their times, printed with KORVEL_BANC_DETAIL=1. */
  journalEtapes: string[];
  commandes: number;
  fiches: number;
  tailleClair: number;
  tailleChiffre: number;
  tailleFichier: number;
  export: { ms: number; tacheMaxMs: number };
  restauration: { ms: number; tacheMaxMs: number; lignes: number; ok: boolean };
  paquet: { ms: number; tacheMaxMs: number; ajoutes: number; taille: number };
}

export async function executerBancEchanges({ commandes, autres }: { commandes: number; autres: number }): Promise<MesureEchanges> {
  const base = new BaseLocale(`banc-echanges-${Date.now()}`);
  await base.open();
  try {
    const tables = tablesBanc(commandes, autres);
    for (const [t, fiches] of Object.entries(tables)) await base.table(t).bulkPut(fiches);
    const fiches = Object.values(tables).reduce((n, l) => n + l.length, 0);
    const acces = accesEchanges(base);

    // The application's own file saver, through a host that does what the
    // window's bridge does to each message: a structured copy of its arguments.
    const recus: Uint8Array[] = [];
    (globalThis as { __KORVEL_HOST__?: unknown }).__KORVEL_HOST__ = {
      octets: true,
      invoke: async (commande: string, args: Record<string, unknown>) => {
        const copie = structuredClone(args);
        if (commande === 'enregistrer_fichier_debut') return 'transfert-banc';
        if (commande === 'enregistrer_fichier_morceau') recus.push(copie.octets as Uint8Array);
        if (commande === 'enregistrer_fichier_fin') return '/banc/vst-sauvegarde.korvel.json';
        return null;
      },
    };
    let exp;
    try {
      exp = await mesurer(() =>
        exporterSauvegarde(PHRASE, { acces, utilisateur: 'banc', structure: {}, enregistrerFichier, maintenant: () => MAINTENANT }, noter),
      );
    } finally {
      delete (globalThis as { __KORVEL_HOST__?: unknown }).__KORVEL_HOST__;
    }
    const fichier = new Blob(recus as BlobPart[], { type: 'application/json' });
    recus.length = 0;
    const octetsFichier = await lireOctetsFichier(fichier);
    const envTete = new TextDecoder().decode(octetsFichier.subarray(0, 64));
    const tailleFichier = fichier.size;
    // One line per byte of sel, iv and donnees, plus twelve lines of frame.
    let lignes = 1;
    for (const o of octetsFichier) if (o === 0x0a) lignes++;
    const tailleChiffre = lignes - 12 - 16 - 12;

    for (const t of TABLES_MODULES) await base.table(t).clear();
    const res = await mesurer(async () =>
      restaurerSauvegarde(await lireOctetsFichier(fichier), PHRASE, { acces, utilisateur: 'banc' }, noter),
    );
    const restaurees = await base.table(TABLE_COMMANDES).count();

    let paquet = '';
    await exporterPaquetSync({
      acces,
      utilisateur: 'banc',
      enregistrerFichier: async (_n, _t, b) => {
        paquet = b as string;
        return { ok: true, message: '' };
      },
    });
    const fichierPaquet = fichierDepuisBase64(paquet);
    paquet = '';
    await base.table(TABLE_COMMANDES).clear();
    const imp = await mesurer(async () => importerPaquetSync(await lireOctetsFichier(fichierPaquet), { acces, utilisateur: 'banc' }, noter));

    return {
      journalEtapes,
      commandes,
      fiches,
      tailleClair: tailleChiffre - 16,
      tailleChiffre,
      tailleFichier,
      export: { ms: exp.ms, tacheMaxMs: exp.tacheMaxMs },
      restauration: {
        ms: res.ms,
        tacheMaxMs: res.tacheMaxMs,
        lignes: restaurees,
        ok: res.resultat.fermer && res.resultat.ok && envTete.startsWith('{\n  "version": 1,'),
      },
      paquet: { ms: imp.ms, tacheMaxMs: imp.tacheMaxMs, ajoutes: imp.resultat.ajoutes, taille: fichierPaquet.size },
    };
  } finally {
    base.close();
    await base.delete();
  }
}
