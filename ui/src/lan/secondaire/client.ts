// Requests of a secondary device to the principal's LAN server. Addresses are
// relative, so they go to the server that served the page. `fetch` is a
// parameter: tests hand a fake, the application the browser's.
import type { HashesPremierAcces } from '../../access/identifiants';
import { erreurDe, requeteJson, type Fetch, type Reponse } from './http';
import { garderJeton, oublierJeton } from './jeton';
import { identifiantAppareil } from './appareil';
import type { RequeteMutation } from './file-attente';

export type Json = Record<string, unknown>;

/** No answer at all (no network, principal off, deadline passed). */
export type HorsLigne = Json & { ok: false; horsLigne: true; erreur: string };

export const MESSAGES_CLIENT = {
  reseauSnapshot: 'Réseau Wi-Fi temporairement inaccessible.',
  sessionSnapshot: 'Session expirée ou révoquée par le Propriétaire.',
  sessionMutation: 'Session révoquée ou expirée.',
  roleRefuse: 'Action refusée pour votre rôle.',
  conflit: 'Conflit de version.',
  horsLigneMutation: 'Hors ligne : opération mise en attente de synchronisation.',
  refus: "Action refusée par l'appareil maître.",
  reseau: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
} as const;

export type ResultatSnapshot =
  /** Nothing changed since the revision the device holds (HTTP 304). */
  | { ok: true; inchange: true }
  | (Json & { ok: true; inchange?: undefined })
  | { ok: false; revoque: true; erreur: string }
  | { ok: false; erreur: string; revoque?: undefined };

/** What became of one mutation; `issue` tells the cases apart. */
export type ResultatMutation =
  | { issue: 'accepte'; ok: true; reponse: Json }
  | { issue: 'revoque'; ok: false; revoque: true; erreur: string; statut: 401 }
  | { issue: 'conflit'; ok: false; conflit: true; current: unknown; revision: unknown; erreur: string; statut: 409 }
  | { issue: 'horsLigne'; ok: false; horsLigne: true; erreur: string }
  /** Refused for good (403, 400, any other answer): the change is not applied. */
  | { issue: 'refuse'; ok: false; erreur: string; statut: number; refuse: true };

export interface DonneesConnexion extends HashesPremierAcces {
  identifiant: string;
  code_invite: string;
  device_label: string;
}

const horsLigne = (erreur: string): HorsLigne => ({ ok: false, horsLigne: true, erreur });

/** The answer's JSON as it stands, or a network failure; a 5xx or non-JSON answer counts as none. */
function jsonOuHorsLigne(r: Reponse, erreur: string): Json | HorsLigne {
  if (r.type === 'reseau' || r.statut >= 500 || r.json === null) return horsLigne(erreur);
  return r.json;
}

const bearer = (jeton: string) => ({ Authorization: `Bearer ${jeton}` });
const JSON_ENVOYE = { 'Content-Type': 'application/json' };

export interface ClientLan {
  rejoindreEquipe(code: string, libelle: string): Promise<Json | HorsLigne>;
  lireSel(identifiant: string): Promise<Json | HorsLigne>;
  connexionCollaborateur(donnees: DonneesConnexion): Promise<Json | HorsLigne>;
  /**
   * The principal's records; with the revision the device holds, only what
   * changed since (an answer with `depuis`), or `inchange`.
   */
  lireSnapshot(jeton: string, revision?: number): Promise<ResultatSnapshot>;
  posterMutation(jeton: string, mutation: RequeteMutation, force: boolean): Promise<ResultatMutation>;
  deconnecterEquipe(jeton: string): Promise<void>;
}

export function creerClientLan(fetch: Fetch): ClientLan {
  return {
    async rejoindreEquipe(code, libelle) {
      const r = await requeteJson(fetch, '/api/wifi/rejoindre', {
        method: 'POST',
        headers: JSON_ENVOYE,
        body: JSON.stringify({ code: String(code).trim(), device_label: libelle }),
      });
      return jsonOuHorsLigne(r, MESSAGES_CLIENT.reseau);
    },

    async lireSel(identifiant) {
      const id = encodeURIComponent(String(identifiant).trim().toLowerCase());
      const r = await requeteJson(fetch, `/api/wifi/salt?identifiant=${id}`, { method: 'GET' });
      return jsonOuHorsLigne(r, MESSAGES_CLIENT.reseau);
    },

    async connexionCollaborateur(donnees) {
      const r = await requeteJson(fetch, '/api/wifi/login', {
        method: 'POST',
        headers: JSON_ENVOYE,
        body: JSON.stringify({
          ...donnees,
          identifiant: donnees.identifiant.trim().toLowerCase(),
          appareil_id: identifiantAppareil(),
        }),
      });
      const json = jsonOuHorsLigne(r, MESSAGES_CLIENT.reseau);
      if (json.ok === true && typeof json.token === 'string' && json.token) garderJeton(json.token);
      return json;
    },

    async lireSnapshot(jeton, revision) {
      const connue = revision !== undefined && Number.isSafeInteger(revision) && revision >= 0;
      const r = await requeteJson(fetch, connue ? `/api/wifi/snapshot?depuis=${revision}` : '/api/wifi/snapshot', {
        method: 'GET',
        headers: { ...bearer(jeton), Accept: 'application/json', ...(connue ? { 'If-None-Match': `"${revision}"` } : {}) },
      });
      if (r.type === 'reponse' && (r.statut === 401 || r.statut === 403)) {
        return { ok: false, revoque: true, erreur: erreurDe(r.json, MESSAGES_CLIENT.sessionSnapshot) };
      }
      if (r.type === 'reponse' && r.statut === 304 && connue) return { ok: true, inchange: true };
      const json = jsonOuHorsLigne(r, MESSAGES_CLIENT.reseauSnapshot);
      if (json.ok === true) return json as Json & { ok: true };
      return { ok: false, erreur: erreurDe(json, MESSAGES_CLIENT.reseauSnapshot) };
    },

    async posterMutation(jeton, mutation, force) {
      // The record the edit started from stays on this device: the principal has its own.
      const { base: _base, ...envoyee } = mutation;
      const r = await requeteJson(fetch, '/api/wifi/mutate', {
        method: 'POST',
        headers: { ...JSON_ENVOYE, ...bearer(jeton) },
        body: JSON.stringify({ ...envoyee, force }),
      });
      if (r.type === 'reseau' || r.statut >= 500 || (r.json === null && r.statut !== 401 && r.statut !== 403)) {
        return { issue: 'horsLigne', ok: false, horsLigne: true, erreur: MESSAGES_CLIENT.horsLigneMutation };
      }
      const json = r.json;
      if (r.statut === 401) {
        return { issue: 'revoque', ok: false, revoque: true, erreur: erreurDe(json, MESSAGES_CLIENT.sessionMutation), statut: 401 };
      }
      if (r.statut === 403) {
        return { issue: 'refuse', ok: false, erreur: erreurDe(json, MESSAGES_CLIENT.roleRefuse), statut: 403, refuse: true };
      }
      if (r.statut === 409) {
        return {
          issue: 'conflit',
          ok: false,
          conflit: true,
          current: json?.current,
          revision: json?.revision,
          erreur: erreurDe(json, MESSAGES_CLIENT.conflit),
          statut: 409,
        };
      }
      if (json?.ok === true && r.statut >= 200 && r.statut < 300) return { issue: 'accepte', ok: true, reponse: json };
      return { issue: 'refuse', ok: false, erreur: erreurDe(json, MESSAGES_CLIENT.refus), statut: r.statut, refuse: true };
    },

    async deconnecterEquipe(jeton) {
      oublierJeton();
      await requeteJson(fetch, '/api/wifi/logout', { method: 'POST', headers: bearer(jeton) });
    },
  };
}
