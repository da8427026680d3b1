// One JSON request to the principal device. The radio of a workshop Wi-Fi
// drops and stalls, so every request has a deadline and every failure to get
// an answer comes back as a value, never as a throw.

export type Fetch = (adresse: string, init?: RequestInit) => Promise<Response>;

export type Reponse =
  | { type: 'reponse'; statut: number; typeContenu: string; json: Record<string, unknown> | null }
  | { type: 'reseau' };

/** A request with no answer after this long counts as a network failure. */
export const DELAI_REQUETE_MS = 30_000;

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export async function requeteJson(
  fetch: Fetch,
  adresse: string,
  init: RequestInit,
  delaiMs: number = DELAI_REQUETE_MS,
): Promise<Reponse> {
  const arret = typeof AbortController === 'function' ? new AbortController() : null;
  const minuterie = arret ? setTimeout(() => arret.abort(), delaiMs) : undefined;
  try {
    const r = await fetch(adresse, { cache: 'no-store', ...init, signal: arret?.signal });
    const typeContenu = r.headers.get('content-type') ?? '';
    let json: Record<string, unknown> | null = null;
    try {
      const v: unknown = await r.json();
      json = estObjet(v) ? v : null;
    } catch {
      // Not JSON: the caller decides from the status.
    }
    return { type: 'reponse', statut: r.status, typeContenu, json };
  } catch {
    return { type: 'reseau' };
  } finally {
    clearTimeout(minuterie);
  }
}

/** The answer's `erreur` when it is a non-empty text, else `defaut`. */
export function erreurDe(json: Record<string, unknown> | null, defaut: string): string {
  const e = json?.erreur;
  return typeof e === 'string' && e.trim() !== '' ? e : defaut;
}
