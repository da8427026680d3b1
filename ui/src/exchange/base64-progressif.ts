// Base64 built piece by piece: a file of a hundred megabytes is never held as
// one text before its encoding, and the caller can yield between pieces.

const TRANCHE = 0x6000; // a multiple of 3: each slice encodes without padding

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
    const texte = this.morceaux.join('');
    this.morceaux = [];
    return texte;
  }
}

function enBase64(octets: Uint8Array): string {
  return btoa(String.fromCharCode.apply(null, octets as unknown as number[]));
}
