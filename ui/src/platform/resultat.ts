// Outcome of an operation a screen runs: success or not, and the French line
// to show. Operations return it instead of throwing.

export interface Resultat {
  ok: boolean;
  message: string;
}
