// Orders name their client in free text; the measurement book holds her card.
// The two meet when the names match, whatever the case, the accents' form or
// the spacing.
import type { Valeurs } from '../../core/modules/types';

export const TABLE_CLIENTES = 'clientes_mesures';

export const cleNomCliente = (nom: unknown): string =>
  typeof nom === 'string' ? nom.normalize('NFC').trim().toLocaleLowerCase('fr').replace(/\s+/g, ' ') : '';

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
