import type { BaseLocale } from '../core/base-locale';
import type { Fiche } from '../core/types-base';
import { TABLES_MODULES } from '../core/modules/liste-modules';

// Small fixtures shared by the exchange tests.

export const fiche = (id: string, champs: Record<string, unknown> = {}, version = 1): Fiche => ({
  id,
  op_uuid: `op-${id}-${version}`,
  version_enregistrement: version,
  cree_le: '2026-03-01T08:00:00.000Z',
  modifie_le: `2026-03-0${Math.min(version, 9)}T09:00:00.000Z`,
  est_exemple: false,
  est_formation: false,
  ...champs,
});

/** Every module table, as stored. */
export async function toutesLesTables(base: BaseLocale): Promise<Record<string, unknown[]>> {
  return Object.fromEntries(await Promise.all(TABLES_MODULES.map(async (t) => [t, await base.table(t).toArray()])));
}

/** Everything a failed restore or import must leave as it was. */
export async function instantane(base: BaseLocale) {
  return {
    tables: await toutesLesTables(base),
    parametres: await base.parametres.toArray(),
    meta: await base.meta.toArray(),
    journal: await base.journal.count(),
  };
}

/** The text of a saved file, whichever form the saver received (Base64, bytes or Blob). */
export async function texteEnregistre(contenu: string | Uint8Array | Blob | readonly Uint8Array[]): Promise<string> {
  if (typeof contenu === 'string') return Buffer.from(contenu, 'base64').toString('utf8');
  if (Array.isArray(contenu)) return Buffer.concat(contenu).toString('utf8');
  if (ArrayBuffer.isView(contenu)) return new TextDecoder().decode(contenu);
  const octets = await new Promise<ArrayBuffer>((ok, ko) => {
    const lecteur = new FileReader();
    lecteur.onload = () => ok(lecteur.result as ArrayBuffer);
    lecteur.onerror = () => ko(lecteur.error);
    lecteur.readAsArrayBuffer(contenu as Blob);
  });
  return new TextDecoder().decode(octets);
}
