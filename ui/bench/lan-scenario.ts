// Pull-cycle benchmark scenario, bundled and run in Chromium on real
// IndexedDB, through the controller's own wiring (record source, snapshot
// cache, cycle) with a host bridge that answers at once: the principal holds
// 20 000 orders; cycles with no change, after one local change, and with 50
// changes pulled from phones. Reports times and the longest main-thread block
// of each; never judges.
import { BaseLocale } from '../src/core/base-locale';
import type { Fiche } from '../src/core/types-base';
import { nouvelUuid } from '../src/platform/aleatoire';
import { horodatageIso } from '../src/platform/horloge';
import { Controleur } from '../src/app/controleur/controleur';
import { arreterCycleLan, basculerPartage, tirerEtAppliquer } from '../src/app/controleur/etat-lan';
import { TABLE_COMMANDES as TABLE, champsCommande } from './commandes';
import { blocLePlusLong } from './bloc-principal';
import { mediane } from './mediane.mjs';

export interface ResultatsBancLan {
  fiches: number;
  octetsSnapshot: number;
  /** Switching sharing on, the lists already read: the first serialisation, ms. */
  premiereConstructionMs: number;
  premiereConstructionBlocMs: number;
  sansChangementMs: number;
  sansChangementBlocMs: number;
  /** A cycle after one local change (the snapshot rebuilt around it), ms, and its longest block. */
  reconstructionMs: number;
  reconstructionBlocMs: number;
  mutations: number;
  avecMutationsMs: number;
  avecMutationsBlocMs: number;
  appliquees: number;
  attendues: number;
}

/** What a block costs, with the work's own duration. */
async function mesurer(f: () => Promise<unknown>): Promise<{ duree: number; bloc: number }> {
  let duree = 0;
  const bloc = await blocLePlusLong(async () => {
    const t = performance.now();
    await f();
    duree = performance.now() - t;
  });
  return { duree, bloc };
}

export async function executerBancLan({ fiches = 20_000, mutations = 50 } = {}): Promise<ResultatsBancLan> {
  const base = new BaseLocale(`banc-lan-${nouvelUuid()}`);
  await base.open();
  const hote = globalThis as { __KORVEL_HOST__?: unknown };
  try {
    const maintenant = horodatageIso();
    await base.table(TABLE).bulkPut(
      Array.from({ length: fiches }, (_, i) => ({
        ...champsCommande(i, 5),
        id: `cmd-${i}`,
        op_uuid: nouvelUuid(),
        version_enregistrement: 1,
        cree_le: maintenant,
        modifie_le: maintenant,
        est_exemple: false,
        est_formation: false,
      })),
    );
    await base.comptes.put({ id: 'p', identifiant: 'proprietaire', role: 'proprietaire', actif: true } as never);

    // The host's side of the push is measured by the LAN server benchmark.
    let aTirer: unknown[] = [];
    let dernierTexte = '';
    let revision = 0;
    hote.__KORVEL_HOST__ = {
      invoke: async (commande: string, args: Record<string, unknown>) => {
        if (commande === 'demarrer_serveur_wifi' || commande === 'maj_snapshot_wifi') dernierTexte = String(args.snapshotJson);
        if (commande === 'demarrer_serveur_wifi') {
          return JSON.stringify({ actif: true, ip: '192.168.1.20', port: 47820, url_base: 'http://192.168.1.20:47820', sessions: [], revision: ++revision });
        }
        if (commande === 'maj_snapshot_wifi') return JSON.stringify({ ok: true, revision: ++revision });
        if (commande === 'tirer_mutations_wifi') {
          const m = aTirer;
          aTirer = [];
          return JSON.stringify({ mutations: m, comptes_maj: null, invitations_maj: null, sessions: [], revision });
        }
        return JSON.stringify({ actif: false, sessions: [], revision: 0 });
      },
    };
    const c = new Controleur(base, { ouvrirSession: () => {}, verrouillerSession: () => {} });
    await c.demarrer(null);
    // The workspace has counted: the lists are read, as when the owner opens the team screen.
    await c.recompter();

    const premiere = await mesurer(async () => {
      await basculerPartage(c);
      // The timer would run cycles in the middle of the measures: they are run by hand.
      arreterCycleLan(c);
    });
    if (!c.etat.serveurLan.actif) throw new Error(`Partage non démarré : ${c.etat.messageEquipe.texte}`);
    const octetsSnapshot = dernierTexte.length;

    const sans: number[] = [];
    let sansBloc = 0;
    for (let i = 0; i < 10; i++) {
      const m = await mesurer(() => tirerEtAppliquer(c));
      sans.push(m.duree);
      sansBloc = Math.max(sansBloc, m.bloc);
    }

    const reconstructions: number[] = [];
    let reconstructionBloc = 0;
    for (let i = 0; i < 5; i++) {
      const r = await c.source.ecrire(TABLE, { id: `cmd-${i * 13}`, observations: `Essayage ${i}` }, { utilisateur: 'proprietaire', formation: false });
      if (!r.ok) throw new Error(r.message);
      const m = await mesurer(() => tirerEtAppliquer(c));
      reconstructions.push(m.duree);
      reconstructionBloc = Math.max(reconstructionBloc, m.bloc);
    }

    const avec: number[] = [];
    let avecBloc = 0;
    const lire = async (id: string) => (await base.table<Fiche, string>(TABLE).get(id)) as Fiche;
    const attendus: [string, string][] = [];
    for (let tour = 0; tour < 3; tour++) {
      const lot: unknown[] = [];
      for (let k = 0; k < mutations; k++) {
        const id = `cmd-${((tour * mutations + k) * 97) % fiches}`;
        const observations = `Retouche ${tour}-${k}`;
        attendus.push([id, observations]);
        lot.push({ op_uuid: nouvelUuid(), type: 'upsert', table: TABLE, record: { ...(await lire(id)), observations }, utilisateur: 'awa' });
      }
      aTirer = lot;
      const m = await mesurer(() => tirerEtAppliquer(c));
      avec.push(m.duree);
      avecBloc = Math.max(avecBloc, m.bloc);
    }
    let appliquees = 0;
    for (const [id, observations] of attendus) if ((await lire(id)).observations === observations) appliquees++;
    // The last push carries them too.
    const pousse = JSON.parse(dernierTexte) as { tables: Record<string, Fiche[]> };
    const dansSnapshot = new Map(pousse.tables[TABLE].map((f) => [f.id, f.observations]));
    appliquees = Math.min(appliquees, attendus.filter(([id, o]) => dansSnapshot.get(id) === o).length);

    return {
      fiches,
      octetsSnapshot,
      premiereConstructionMs: premiere.duree,
      premiereConstructionBlocMs: premiere.bloc,
      sansChangementMs: mediane(sans),
      sansChangementBlocMs: sansBloc,
      reconstructionMs: mediane(reconstructions),
      reconstructionBlocMs: reconstructionBloc,
      mutations,
      avecMutationsMs: mediane(avec),
      avecMutationsBlocMs: avecBloc,
      appliquees,
      attendues: attendus.length,
    };
  } finally {
    delete hote.__KORVEL_HOST__;
    base.close();
    await base.delete();
  }
}
