// The desktop host's bridge. It exists only when the application runs in its
// own window; a collaborator's browser has none, so callers check first and
// keep a browser fallback.

interface PontHote {
  invoke: (commande: string, args: Record<string, unknown>) => Promise<unknown>;
  /** The bridge carries a Uint8Array argument as raw bytes (else send Base64 text). */
  octets?: boolean;
}

function pontHote(): PontHote | undefined {
  const pont = (globalThis as { __KORVEL_HOST__?: PontHote }).__KORVEL_HOST__;
  return pont && typeof pont.invoke === 'function' ? pont : undefined;
}

export const hotePresent = (): boolean => pontHote() !== undefined;

/** The host's bridge takes bytes as they are: a file's chunks need no Base64. */
export const hotePrendOctets = (): boolean => pontHote()?.octets === true;

/** Runs a host command; rejects when the host refuses it or is not there. */
export async function invoquerHote(commande: string, args: Record<string, unknown>): Promise<unknown> {
  const pont = pontHote();
  if (!pont) throw new Error(`Hôte absent\u00a0: ${commande}`);
  return pont.invoke(commande, args);
}
