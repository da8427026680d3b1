// Orders name their client in free text; the measurement book holds her card.
// The two meet when the names match, whatever the case, the accents' form or
// the spacing.
import type { Valeurs } from '../../core/modules/types';

export const TABLE_CLIENTES = 'clientes_mesures';

const NON_ASCII = /[^\x20-\x7e]/;

export function cleNomCliente(nom: unknown): string {
  if (typeof nom !== 'string') return '';
  // Only names with accents need composing: the common case stays cheap on long lists.
  const t = NON_ASCII.test(nom) ? nom.normalize('NFC') : nom;
  return t.trim().toLowerCase().replace(/\s+/g, ' ');
}

/** The client card whose name matches in the list given, real cards before samples. */
export function ficheCliente<T extends Valeurs>(clientes: readonly T[], nom: unknown): T | undefined {
  const cle = cleNomCliente(nom);
  if (!cle) return undefined;
  let exemple: T | undefined;
  for (const c of clientes) {
    if (cleNomCliente(c.nom_cliente) !== cle) continue;
    if (c.est_exemple !== true) return c;
    exemple ??= c;
  }
  return exemple;
}
