import { sha256 } from '@noble/hashes/sha2.js';
import { enHex } from './aleatoire';

// Synchronous on purpose: the audit chain hashes inside IndexedDB transactions,
// and awaiting crypto.subtle there would let the transaction commit early.
// It also works where crypto.subtle is missing (plain-HTTP LAN pages).

const encodeur = new TextEncoder();

/** SHA-256 of the UTF-8 bytes of `texte`, as 64 lowercase hex characters. */
export function sha256Hex(texte: string): string {
  return enHex(sha256(encodeur.encode(texte)));
}
