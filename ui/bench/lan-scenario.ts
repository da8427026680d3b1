// Pull-cycle benchmark scenario, bundled and run in Chromium on real
// IndexedDB: the principal holds 20 000 orders; one cycle pulls nothing, one
// pulls 50 changes from phones. Reports times and the longest main-thread
// block of each; never judges.
import { BaseLocale } from '../src/core/base-locale';
import { STRUCTURE_DEFAUT } from '../src/core/structure';
import type { Fiche } from '../src/core/types-base';
import { nouvelUuid } from '../src/platform/aleatoire';
import { horodatageIso } from '../src/platform/horloge';
import { CyclePartage } from '../src/lan/principal/cycle-partage';
import { statutParDefaut, type ResultatTirage } from '../src/lan/principal/hote-lan';
import { ApplicateurMutations } from '../src/lan/principal/mutations-tirees';
import { CacheSnapshot, type SourcesSnapshot } from '../src/lan/principal/snapshot';
import { TABLE_COMMANDES as TABLE, champsCommande } from './commandes';
import { blocLePlusLong } from './bloc-principal';
import { mediane } from './mediane.mjs';

export interface ResultatsBancLan {
  fiches: number;
  octetsSnapshot: number;
  /** First serialisation of the whole snapshot, ms. */
  premiereConstructionMs: number;
  sansChangementMs: number;
  sansChangementBlocMs: number;
  mutations: number;
  avecMutationsMs: number;
  avecMutationsBlocMs: number;
  appliquees: number;
  /** Rebuilding the text alone after a change, ms, and its longest block. */
  reconstructionMs: number;
  reconstructionBlocMs: number;
}

export async function executerBancLan({ fiches = 20_000, mutations = 50 } = {}): Promise<ResultatsBancLan> {
  const base = new BaseLocale(`banc-lan-${nouvelUuid()}`);
  await base.open();
  try {
    const maintenant = horodatageIso();
    let commandes: Fiche[] = Array.from({ length: fiches }, (_, i) => ({
      ...champsCommande(i, 5),
      id: `cmd-${i}`,
      op_uuid: nouvelUuid(),
      version_enregistrement: 1,
      cree_le: maintenant,
      modifie_le: maintenant,
      est_exemple: false,
      est_formation: false,
    }));
    await base.table(TABLE).bulkPut(commandes);

    // The kept list, patched from what the store returns, as the record source does.
    const cache = new CacheSnapshot();
    const applicateur = new ApplicateurMutations({
      enregistrer: async (t, r, u) => {
        const f = await base.enregistrerFiche(t, r, u);
        commandes = [f, ...commandes.filter((x) => x.id !== f.id)];
        cache.signaler();
      },
      supprimer: (t, ids, u) => base.supprimerFiches(t, ids, u),
    });
    const sources = (): SourcesSnapshot => ({
      application: { nom: 'KORVEL Vestora', version: '1.0.1', identifiantPaquet: 'com.korvel.vestora' },
      structure: { ...STRUCTURE_DEFAUT },
      comptes: [],
      invitations: [],
      tables: { [TABLE]: commandes },
      tombstones: [],
    });
    let aTirer: unknown[] = [];
    let dernierTexte = '';
    const cycle = new CyclePartage({
      tirer: async (): Promise<ResultatTirage> => {
        const m = aTirer;
        aTirer = [];
        return { mutations: m, comptes_maj: null, invitations_maj: null, sessions: [], revision: 1 };
      },
      applicateur,
      enregistrerComptes: async () => {},
      enregistrerInvitations: async () => {},
      recompter: () => {},
      texteSnapshot: () => cache.texte(sources),
      // The host's side of the push is measured by the LAN server benchmark.
      envoyerSnapshot: async (t) => void (dernierTexte = t),
      statut: () => ({ ...statutParDefaut(), actif: true }),
      majStatut: () => {},
    });

    const t0 = performance.now();
    await cycle.tirerEtAppliquer();
    const premiereConstructionMs = performance.now() - t0;
    const octetsSnapshot = dernierTexte.length;

    const sans: number[] = [];
    let sansBloc = 0;
    for (let i = 0; i < 10; i++) {
      let duree = 0;
      const bloc = await blocLePlusLong(async () => {
        const t = performance.now();
        await cycle.tirerEtAppliquer();
        duree = performance.now() - t;
      });
      sans.push(duree);
      sansBloc = Math.max(sansBloc, bloc);
    }

    const reconstructions: number[] = [];
    let reconstructionBloc = 0;
    for (let i = 0; i < 3; i++) {
      cache.signaler();
      let duree = 0;
      const bloc = await blocLePlusLong(async () => {
        const t = performance.now();
        await cache.texte(sources);
        duree = performance.now() - t;
      });
      reconstructions.push(duree);
      reconstructionBloc = Math.max(reconstructionBloc, bloc);
    }

    const avec: number[] = [];
    let avecBloc = 0;
    let appliquees = 0;
    for (let tour = 0; tour < 3; tour++) {
      aTirer = Array.from({ length: mutations }, (_, k) => {
        const i = (tour * mutations + k) * 97 % fiches;
        return {
          op_uuid: nouvelUuid(),
          type: 'upsert',
          table: TABLE,
          record: { ...commandes.find((f) => f.id === `cmd-${i}`), observations: `Retouche ${tour}` },
          utilisateur: 'awa',
        };
      });
      let duree = 0;
      const bloc = await blocLePlusLong(async () => {
        const t = performance.now();
        await cycle.tirerEtAppliquer();
        duree = performance.now() - t;
      });
      appliquees += mutations - applicateur.enAttente;
      avec.push(duree);
      avecBloc = Math.max(avecBloc, bloc);
    }

    return {
      fiches,
      octetsSnapshot,
      premiereConstructionMs,
      sansChangementMs: mediane(sans),
      sansChangementBlocMs: sansBloc,
      mutations,
      avecMutationsMs: mediane(avec),
      avecMutationsBlocMs: avecBloc,
      appliquees,
      reconstructionMs: mediane(reconstructions),
      reconstructionBlocMs: reconstructionBloc,
    };
  } finally {
    base.close();
    await base.delete();
  }
}
