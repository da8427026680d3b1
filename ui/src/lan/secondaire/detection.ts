// Is this page a secondary device served by a principal's LAN server? The
// marker the server inserts, the join path and an invitation code in the
// address decide, with a look at `/api/wifi/info` when they leave a doubt.
import { requeteJson, type Fetch } from './http';

export const MARQUEUR = 'korvel-wifi-host';
export const CHEMIN_REJOINDRE = '/rejoindre-equipe';

export type Detection =
  | { secondaire: false }
  | {
      secondaire: true;
      codeInvitation: string;
      app_nom?: string;
      app_version?: string;
      structure_nom?: string;
      revision?: number;
    };

export interface EntreeDetection {
  /** The page's address. */
  adresse: string;
  /** The marker meta element is in the page's head. */
  marqueur: boolean;
  /** The desktop host's command bridge is there (the principal's own window). */
  hote: boolean;
  fetch: Fetch;
}

/** Whether the page's head carries the server's marker. */
export const marqueurPresent = (doc: Pick<Document, 'querySelector'> | undefined = globalThis.document): boolean =>
  !!doc?.querySelector(`meta[name="${MARQUEUR}"]`);

export async function detecterSecondaire({ adresse, marqueur, hote, fetch }: EntreeDetection): Promise<Detection> {
  let url: URL;
  try {
    url = new URL(adresse);
  } catch {
    return { secondaire: false };
  }
  const codeInvitation = (url.searchParams.get('invite') ?? '').trim();
  const cheminJoindre = url.pathname.includes(CHEMIN_REJOINDRE);
  const indice = cheminJoindre || codeInvitation !== '';
  if (hote && !indice) return { secondaire: false };
  if (!marqueur && !indice) return { secondaire: false };

  const siIndice = (): Detection => (indice ? { secondaire: true, codeInvitation } : { secondaire: false });
  const r = await requeteJson(fetch, '/api/wifi/info', { method: 'GET', headers: { Accept: 'application/json' } });
  if (r.type === 'reseau' || r.statut < 200 || r.statut >= 300) return siIndice();
  if (!r.typeContenu.toLowerCase().includes('application/json')) return { secondaire: false };
  const j = r.json;
  if (j?.mode_principal !== true) return siIndice();
  const d: Detection = { secondaire: true, codeInvitation };
  if (typeof j.app_nom === 'string') d.app_nom = j.app_nom;
  if (typeof j.app_version === 'string') d.app_version = j.app_version;
  if (typeof j.structure_nom === 'string') d.structure_nom = j.structure_nom;
  if (typeof j.revision === 'number') d.revision = j.revision;
  return d;
}
