// Recount of the dashboard on a full workshop: the count runs every time the
// dashboard opens and after every record change.
import { BaseLocale } from '../src/core/base-locale';
import { compterFiches } from '../src/core/comptages';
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
    const temps: number[] = [];
    let total = 0;
    for (let i = 0; i < 7; i++) {
      const t0 = performance.now();
      const c = await compterFiches(base);
      temps.push(performance.now() - t0);
      total = Object.values(c).reduce((a, b) => a + b, 0);
    }
    return { fiches: parModule * MODULES.length, comptageMs: mediane(temps), total };
  } finally {
    await base.delete();
  }
}
