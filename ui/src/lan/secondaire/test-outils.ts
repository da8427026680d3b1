// Test helper: a fake principal answering the secondary client's requests.
import type { Fetch } from './http';

export type Reponse = { statut: number; corps?: unknown; type?: string } | 'reseau';

export interface Appel {
  methode: string;
  chemin: string;
  entetes: Record<string, string>;
  corps: unknown;
}

/**
 * A `fetch` whose answers come from `repondre` (called with each request);
 * 'reseau' makes the request fail like a dropped Wi-Fi.
 */
export function principalFactice(repondre: (appel: Appel) => Reponse): { fetch: Fetch; appels: Appel[] } {
  const appels: Appel[] = [];
  const fetch: Fetch = async (adresse, init = {}) => {
    const entetes = Object.fromEntries(new Headers(init.headers).entries());
    const appel: Appel = {
      methode: init.method ?? 'GET',
      chemin: adresse,
      entetes,
      corps: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
    };
    appels.push(appel);
    const r = repondre(appel);
    if (r === 'reseau') throw new TypeError('Failed to fetch');
    const texte = typeof r.corps === 'string' ? r.corps : JSON.stringify(r.corps ?? {});
    return new Response(r.statut === 204 || r.statut === 304 ? null : texte, {
      status: r.statut,
      headers: { 'content-type': r.type ?? 'application/json; charset=utf-8' },
    });
  };
  return { fetch, appels };
}
