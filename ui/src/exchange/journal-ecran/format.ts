// Display forms of the journal screen.
import type { ResultatVerification } from '../../core/journal';

/** "2026-11-29T08:15:42.123Z" → "2026-11-29 08:15:42". */
export function horodatageAffiche(horodatage: string): string {
  return String(horodatage ?? '').replace('T', ' ').slice(0, 19);
}

export function empreinteCourte(hash: string): string {
  return String(hash ?? '').slice(0, 12);
}

export function texteVerification(r: ResultatVerification): string {
  return r.intact ? `Chaîne SHA-256 intacte (${r.total} entrées).` : `Anomalie détectée à l'index ${r.anomalieIndex}.`;
}
