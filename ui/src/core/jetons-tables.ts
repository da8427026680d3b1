// A mark of each module table's content: a random text in Web Storage that
// every write to the table replaces, before the write reaches the store. Two
// reads that saw the same mark saw the same records, across the page's
// restarts; a screen may keep what it showed of a table with the mark and
// show it again at the next start-up, while the table is read, as long as
// the mark has not moved.
//
// The mark is drawn anew by a middleware of the database under every write
// of a module table (this page's, another tab's, a restore, a sync), so no
// write path can forget it. A write that fails still moves it: a kept screen
// is then dropped for nothing, never shown wrong. Storage that refuses the
// new mark loses the old one, and a missing mark matches nothing.
import type { DBCore, DBCoreTable, Middleware } from 'dexie';
import { MODULES, estTableModule } from './modules/liste-modules';
import { nouvelUuid } from '../platform/aleatoire';
import { effacerCle, ecrireTexte, lireTexte } from '../platform/stockage-local';

/** Web Storage key prefix of the marks (`<prefix><database>.<table>`). */
export const CLE_JETON = 'korvel.jeton-table.';

export interface MutationMarquee {
  /** The mark before the write (null when there was none). */
  avant: string | null;
  /** The mark the write left (null when storage refused it). */
  apres: string | null;
}

const cle = (base: string, table: string) => `${CLE_JETON}${base}.${table}`;

/** The last write of each table seen by this page, per database. */
const dernieres = new Map<string, MutationMarquee>();

/** The table's current mark; null when it has none. */
export function jetonTable(base: string, table: string): string | null {
  return lireTexte(cle(base, table));
}

/** The table's current mark, drawn when it has none; null when storage refuses it. */
export function assurerJeton(base: string, table: string): string | null {
  return jetonTable(base, table) ?? (ecrireTexte(cle(base, table), nouvelUuid()) ? jetonTable(base, table) : null);
}

/** Draws a new mark for a table about to be written. */
function marquerEcriture(base: string, table: string): MutationMarquee {
  const avant = jetonTable(base, table);
  const jeton = nouvelUuid();
  let apres: string | null = jeton;
  if (!ecrireTexte(cle(base, table), jeton)) {
    effacerCle(cle(base, table));
    apres = null;
  }
  const m = { avant, apres };
  dernieres.set(cle(base, table), m);
  return m;
}

/** The last write of the table this page saw: the one just made, when nothing came in between. */
export function derniereEcriture(base: string, table: string): MutationMarquee | undefined {
  return dernieres.get(cle(base, table));
}

/** Forgets every mark of a database (created anew: nothing kept from an older one holds). */
export function effacerJetons(base: string): void {
  for (const m of MODULES) {
    effacerCle(cle(base, m.table));
    dernieres.delete(cle(base, m.table));
  }
}

/** The database middleware that moves a module table's mark under each of its writes. */
export function middlewareJetons(base: string): Middleware<DBCore> {
  return {
    stack: 'dbcore',
    name: 'jetons-tables',
    create: (bas) => ({
      ...bas,
      table(nom: string): DBCoreTable {
        const t = bas.table(nom);
        if (!estTableModule(nom)) return t;
        return {
          ...t,
          mutate(req) {
            marquerEcriture(base, nom);
            return t.mutate(req);
          },
        };
      },
    }),
  };
}
