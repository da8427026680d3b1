// Dashboard counts on a full workshop: the first count reads every module
// table (those reads are the lists the module screens open on); a recount,
// after every record change, comes from the kept lists.
import { BaseLocale } from '../src/core/base-locale';
import { SourceLocale } from '../src/core/source/source-locale';
import { MODULES } from '../src/core/modules/liste-modules';
import { mediane } from './mediane.mjs';

export async function executerBancComptage({ fiches }: { fiches: number }) {
  const base = new BaseLocale(`banc-cadre-${Date.now()}`);
  await base.open();
  try {
    const parModule = Math.ceil(fiches / MODULES.length);
    for (const m of MODULES) {
      const lot = Array.from({ length: parModule }, (_, i) => ({
        id: `${m.id}-${i}`,
        op_uuid: `op-${m.id}-${i}`,
        version_enregistrement: 1,
        cree_le: new Date(1_700_000_000_000 + i).toISOString(),
        modifie_le: new Date(1_700_000_000_000 + i).toISOString(),
        est_exemple: false,
        est_formation: i % 10 === 0,
        nom_cliente: `Cliente ${i}`,
        observations: 'Robe en wax, doublure coton, finitions main'.repeat(2),
      }));
      await base.table(m.table).bulkPut(lot);
    }
    const premiers: number[] = [];
    const suivants: number[] = [];
    let total = 0;
    for (let i = 0; i < 3; i++) {
      const source = new SourceLocale(base);
      let t0 = performance.now();
      const r = await source.compter();
      premiers.push(performance.now() - t0);
      for (let j = 0; j < 5; j++) {
        t0 = performance.now();
        await source.compter();
        suivants.push(performance.now() - t0);
      }
      source.fermer();
      total = r.ok ? Object.values(r.comptages).reduce((a, b) => a + b, 0) : -1;
    }
    return { fiches: parModule * MODULES.length, premierComptageMs: mediane(premiers), comptageMs: mediane(suivants), total };
  } finally {
    await base.delete();
  }
}
