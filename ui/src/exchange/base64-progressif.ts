// Base64 built piece by piece: a file of a hundred megabytes is never held as
// one text before its encoding, and the caller can yield between pieces.
// Encoded by table into ASCII bytes, then decoded as text in one native call:
// String.fromCharCode over typed arrays costs seconds on such sizes.

const TRANCHE = 3 * 0x40000; // a multiple of 3: each slice encodes without padding

const ALPHABET = new TextEncoder().encode('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/');
const EGAL = 0x3d;
const ascii = new TextDecoder();

export function enBase64(o: Uint8Array): string {
  const sortie = new Uint8Array(Math.ceil(o.length / 3) * 4);
  const fin = o.length - (o.length % 3);
  let j = 0;
  for (let i = 0; i < fin; i += 3) {
    const v = (o[i] << 16) | (o[i + 1] << 8) | o[i + 2];
    sortie[j++] = ALPHABET[v >> 18];
    sortie[j++] = ALPHABET[(v >> 12) & 63];
    sortie[j++] = ALPHABET[(v >> 6) & 63];
    sortie[j++] = ALPHABET[v & 63];
  }
  if (o.length - fin === 1) {
    const v = o[fin] << 16;
    sortie.set([ALPHABET[v >> 18], ALPHABET[(v >> 12) & 63], EGAL, EGAL], j);
  } else if (o.length - fin === 2) {
    const v = (o[fin] << 16) | (o[fin + 1] << 8);
    sortie.set([ALPHABET[v >> 18], ALPHABET[(v >> 12) & 63], ALPHABET[(v >> 6) & 63], EGAL], j);
  }
  return ascii.decode(sortie);
}

export class Base64Progressif {
  private morceaux: string[] = [];
  private reste = new Uint8Array(0);
  private readonly encodeur = new TextEncoder();

  ajouterTexte(texte: string): void {
    this.ajouterOctets(this.encodeur.encode(texte));
  }

  ajouterOctets(octets: Uint8Array): void {
    let source = octets;
    if (this.reste.length > 0) {
      source = new Uint8Array(this.reste.length + octets.length);
      source.set(this.reste);
      source.set(octets, this.reste.length);
    }
    const entier = source.length - (source.length % 3);
    for (let i = 0; i < entier; i += TRANCHE) this.morceaux.push(enBase64(source.subarray(i, Math.min(entier, i + TRANCHE))));
    this.reste = source.slice(entier);
  }

  terminer(): string {
    if (this.reste.length > 0) this.morceaux.push(enBase64(this.reste));
    this.reste = new Uint8Array(0);
    // Concatenation keeps the pieces as they are (the engine joins them only
    // when the text is read), where join() would copy the whole file once more
    // in one block: the file saver reads it once anyway.
    let texte = '';
    for (const morceau of this.morceaux) texte += morceau;
    this.morceaux = [];
    return texte;
  }
}
