// Seeding and timing shared by the benchmark pages: stored records with their
// metadata, tables filled in slices (kept between runs when already full),
// and the moment a frame has been painted.
import type { BaseLocale } from '../src/core/base-locale';
import type { Fiche } from '../src/core/types-base';
import { champsCommande } from './commandes';

/** Metadata of stored record `i`, one minute apart; `prefixe` (one hex digit) keeps the ids of two tables apart. */
export function metaFiche(prefixe: string, i: number) {
  const quand = new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString();
  const n = String(i).padStart(12, '0');
  return {
    id: `${prefixe}0000000-0000-4000-8000-${n}`,
    op_uuid: `${prefixe}1000000-0000-4000-8000-${n}`,
    version_enregistrement: 1,
    cree_le: quand,
    modifie_le: quand,
    est_exemple: false,
    est_formation: false,
  };
}

/** Order `i` as the store holds it. */
export const commandeStockee = (i: number): Fiche => ({ ...champsCommande(i, 5), ...metaFiche('0', i) }) as Fiche;

/** Fills `table` with `n` records by slices of 2 000; a table that already holds `n` is kept. */
export async function remplirTable(base: BaseLocale, table: string, n: number, fiche: (i: number) => Fiche): Promise<number> {
  const t = base.table(table);
  if ((await t.count()) !== n) {
    await t.clear();
    for (let debut = 0; debut < n; debut += 2000) {
      await t.bulkPut(Array.from({ length: Math.min(2000, n - debut) }, (_, k) => fiche(debut + k)));
    }
  }
  return t.count();
}

/** Resolves after the frame that follows `pret()` becoming true has been painted. */
export function apresPeinture(pret: () => boolean): Promise<number> {
  return new Promise((ok) => {
    const image = () => {
      if (!pret()) return requestAnimationFrame(image);
      // The task queued from inside a frame callback runs once that frame is painted.
      setTimeout(() => ok(performance.now()), 0);
    };
    requestAnimationFrame(image);
  });
}
