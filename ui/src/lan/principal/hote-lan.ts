// The host commands that drive the LAN server, seen from the principal's
// page. Outside the desktop application (a plain browser, the dev server)
// there is no server: each call answers what "no sharing" means instead.
import type { SessionLan } from '../../core/session-lan';
import { envoyerHote, hotePrendCorps, hotePresent, invoquerHote } from '../../platform/hote';

// Callers of these wrappers keep importing the type from here.
export type { SessionLan };

export const PORT_LAN = 47820;

export interface StatutServeur {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionLan[];
  revision: number;
}

export interface ResultatTirage {
  mutations: unknown[];
  /** Accounts changed by the server (first-access logins), else null. */
  comptes_maj: unknown[] | null;
  /** The server's invitation list when it changed it, else null. */
  invitations_maj: unknown[] | null;
  sessions?: SessionLan[];
  revision?: number;
}

export const statutParDefaut = (): StatutServeur => ({
  actif: false, ip: '127.0.0.1', port: PORT_LAN, url_base: '', sessions: [], revision: 0,
});

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The host answers JSON text; an object is taken as it is. */
function lire(v: unknown): unknown {
  if (typeof v !== 'string') return v;
  try {
    return JSON.parse(v);
  } catch {
    return null;
  }
}

const estSession = (s: unknown): s is SessionLan => estObjet(s) && typeof s.token === 'string';

export function lireStatut(v: unknown): StatutServeur {
  const d = statutParDefaut();
  const o = lire(v);
  if (!estObjet(o)) return d;
  return {
    actif: o.actif === true,
    ip: typeof o.ip === 'string' ? o.ip : d.ip,
    port: typeof o.port === 'number' ? o.port : d.port,
    url_base: typeof o.url_base === 'string' ? o.url_base : '',
    sessions: Array.isArray(o.sessions) ? o.sessions.filter(estSession) : [],
    revision: typeof o.revision === 'number' ? o.revision : 0,
  };
}

export function lireTirage(v: unknown): ResultatTirage {
  const o = lire(v);
  if (!estObjet(o)) return { mutations: [], comptes_maj: null, invitations_maj: null };
  const r: ResultatTirage = {
    mutations: Array.isArray(o.mutations) ? o.mutations : [],
    comptes_maj: Array.isArray(o.comptes_maj) ? o.comptes_maj : null,
    invitations_maj: Array.isArray(o.invitations_maj) ? o.invitations_maj : null,
  };
  if (Array.isArray(o.sessions)) r.sessions = o.sessions.filter(estSession);
  if (typeof o.revision === 'number') r.revision = o.revision;
  return r;
}

/** The page's own address, for the status shown without a host. */
function originePage(): string {
  return typeof location === 'undefined' ? '' : location.origin;
}

// The snapshot travels as one JSON text: the host parses it once, off the page's thread.
const texteSnapshot = (snapshot: string | object): string => (typeof snapshot === 'string' ? snapshot : JSON.stringify(snapshot));

export async function demarrerPartage(snapshot: string | object, port: number = PORT_LAN): Promise<StatutServeur> {
  if (!hotePresent()) return { ...statutParDefaut(), url_base: originePage() };
  return lireStatut(await invoquerHote('demarrer_serveur_wifi', { port, snapshotJson: texteSnapshot(snapshot) }));
}

export async function arreterPartage(): Promise<{ ok: true }> {
  if (hotePresent()) await invoquerHote('arreter_serveur_wifi', {});
  return { ok: true };
}

/** Never fails: a host that cannot answer means sharing is shown stopped. */
export async function lireEtatPartage(): Promise<StatutServeur> {
  if (!hotePresent()) return statutParDefaut();
  try {
    return lireStatut(await invoquerHote('etat_serveur_wifi', {}));
  } catch {
    return statutParDefaut();
  }
}

export async function envoyerSnapshot(snapshot: string | object): Promise<{ ok: boolean; revision: number }> {
  if (!hotePresent()) return { ok: false, revision: 0 };
  // Every two seconds: as a request body when the bridge takes one, the text crosses as it is.
  const texte = texteSnapshot(snapshot);
  const r = lire(
    hotePrendCorps()
      ? await envoyerHote('maj_snapshot_wifi', {}, texte, 'snapshotJson')
      : await invoquerHote('maj_snapshot_wifi', { snapshotJson: texte }),
  );
  return { ok: estObjet(r) && r.ok === true, revision: estObjet(r) && typeof r.revision === 'number' ? r.revision : 0 };
}

export async function tirerMutations(): Promise<ResultatTirage> {
  if (!hotePresent()) return { mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision: 0 };
  return lireTirage(await invoquerHote('tirer_mutations_wifi', {}));
}

/**
 * Tells the host these pulled mutations are stored: it forgets them (and only
 * them). Fails when the host did not take it: they come back with the next pull.
 */
export async function acquitterMutations(opUuids: readonly string[]): Promise<void> {
  if (!hotePresent() || opUuids.length === 0) return;
  const r = lire(await invoquerHote('acquitter_mutations_wifi', { opUuids: [...opUuids] }));
  if (!estObjet(r) || r.ok !== true) throw new Error('Acquittement refusé par le serveur Wi-Fi local.');
}

export async function revoquerAppareil(token: string): Promise<{ ok: true }> {
  if (hotePresent()) await invoquerHote('revoquer_session_wifi', { token });
  return { ok: true };
}
