// Replaying the offline queue, oldest first. A network failure stops the
// replay and keeps that request and every later one, in order; so does a
// revoked session, and they wait for the next sign-in.
import type { ResultatMutation } from './client';
import type { RequeteMutation } from './file-attente';
import type { Fiche } from '../../core/types-base';

/** A version conflict met on the Wi-Fi: this device's record against the principal's. */
export interface ConflitWifi {
  table: string;
  id: string;
  local: Fiche;
  distant: Fiche;
  source: 'wifi';
  /** The record as this device's edit found it, when known. */
  base?: Fiche;
}

export interface BilanRejeu {
  /** What stays queued, in order. */
  reste: RequeteMutation[];
  conflits: ConflitWifi[];
  /** The requests that met those conflicts, in the same order. */
  enConflit: RequeteMutation[];
  /** Why the replay stopped early, if it did. */
  arret: null | { cause: 'horsLigne' } | { cause: 'revoque'; erreur: string };
  /** Requests the principal took (accepted or idempotent). */
  acceptees: number;
  /** Requests it refused for good (400, 403…), with its message: they leave the queue. */
  refus: string[];
}

const estFiche = (v: unknown): v is Fiche => typeof v === 'object' && v !== null && !Array.isArray(v);

/** The conflict a 409 answer makes, when it carries the principal's record. */
export function conflitDe(requete: RequeteMutation, r: ResultatMutation): ConflitWifi | null {
  if (r.issue !== 'conflit' || !estFiche(r.current) || !requete.record) return null;
  const conflit: ConflitWifi = {
    table: requete.table,
    id: requete.record.id,
    local: requete.record,
    distant: r.current,
    source: 'wifi',
  };
  if (requete.base) conflit.base = requete.base;
  return conflit;
}

export async function rejouer(
  file: readonly RequeteMutation[],
  poster: (requete: RequeteMutation) => Promise<ResultatMutation>,
): Promise<BilanRejeu> {
  const bilan: BilanRejeu = { reste: [], conflits: [], enConflit: [], arret: null, acceptees: 0, refus: [] };
  for (let i = 0; i < file.length; i++) {
    const requete = file[i];
    const r = await poster(requete);
    if (r.issue === 'revoque') {
      // Requests already answered are done; this one and the later ones wait
      // for the next sign-in.
      return { ...bilan, reste: file.slice(i), arret: { cause: 'revoque', erreur: r.erreur } };
    }
    if (r.issue === 'horsLigne') {
      return { ...bilan, reste: file.slice(i), arret: { cause: 'horsLigne' } };
    }
    const conflit = conflitDe(requete, r);
    if (conflit) {
      bilan.conflits.push(conflit);
      bilan.enConflit.push(requete);
    } else if (r.issue === 'accepte') bilan.acceptees++;
    else bilan.refus.push(r.erreur);
  }
  return bilan;
}
