// The desktop host's bridge. It exists only when the application runs in its
// own window; a collaborator's browser has none, so callers check first and
// keep a browser fallback.

interface PontHote {
  invoke: (commande: string, args: Record<string, unknown>) => Promise<unknown>;
  /** The bridge carries a Uint8Array argument as raw bytes (else send Base64 text). */
  octets?: boolean;
  /** `envoyer` posts one large argument as it is (see envoyerHote). */
  corps?: boolean;
  envoyer?: (commande: string, args: Record<string, unknown>, contenu: CorpsHote, texte?: string) => Promise<unknown>;
}

/** One large argument handed to the host as it is: a file's chunk or a text. */
export type CorpsHote = Blob | Uint8Array | string;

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

/** The bridge takes one large argument apart from the small ones, with no Base64 or JSON of it. */
export const hotePrendCorps = (): boolean => {
  const pont = pontHote();
  return pont?.corps === true && typeof pont.envoyer === 'function';
};

/**
 * Runs a host command with one large argument: with `texte`, `contenu` is that
 * text argument; without it, `contenu` is the command's bytes. Only when
 * hotePrendCorps() says so; rejects with the host's French message.
 */
export async function envoyerHote(
  commande: string,
  args: Record<string, unknown>,
  contenu: CorpsHote,
  texte?: string,
): Promise<unknown> {
  const pont = pontHote();
  if (!pont?.envoyer || pont.corps !== true) throw new Error(`Hôte absent\u00a0: ${commande}`);
  return pont.envoyer(commande, args, contenu, texte);
}
