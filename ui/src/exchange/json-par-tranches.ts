import { Cadence } from './cadence';

// JSON reading in slices. A backup file writes every byte of its ciphertext
// as a number on its own line (about 130 MB of text for 20 000 orders):
// JSON.parse would freeze the window for seconds and build an array of
// millions of numbers. This reader works on the UTF-8 bytes (a file is never
// turned into one huge text), walks the outer containers itself, yields
// between slices, reads the named byte arrays straight into a Uint8Array, and
// hands every deeper value to JSON.parse. The value is the one JSON.parse
// would give, and whatever JSON.parse refuses it refuses too. Scanning bytes
// is safe: the bytes of a multi-byte UTF-8 character are never ASCII.

export interface OptionsLecture {
  /** Containers nested less deep than this are walked piece by piece (default 1: the outer one). */
  profondeur?: number;
  /** Members of the outer object read as arrays of byte values into a Uint8Array. */
  membresOctets?: readonly string[];
  cadence?: Cadence;
  /** Share of the text read, 0…1, reported between slices. */
  progression?: (fraction: number) => void;
}

const estBlanc = (c: number | undefined) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;
const FIN_SCALAIRE = new Set([0x2c, 0x5d, 0x7d, 0x20, 0x09, 0x0a, 0x0d]); // , ] } and blanks

class ErreurJson extends SyntaxError {
  constructor(position: number) {
    super(`JSON invalide à la position ${position}.`);
  }
}

const decodeur = new TextDecoder('utf-8', { ignoreBOM: true });

class Lecteur {
  pos = 0;
  private compteur = 0;

  constructor(
    private readonly texte: Uint8Array,
    private readonly options: Required<Pick<OptionsLecture, 'profondeur' | 'cadence'>> & OptionsLecture,
  ) {}

  private async peutEtreCeder(): Promise<void> {
    if ((++this.compteur & 63) !== 0 || !this.options.cadence.epuisee) return;
    this.options.progression?.(this.pos / this.texte.length);
    await this.options.cadence.ceder();
  }

  blancs(): void {
    const t = this.texte;
    while (this.pos < t.length && estBlanc(t[this.pos])) this.pos++;
  }

  private attendre(code: number): void {
    if (this.texte[this.pos] !== code) throw new ErreurJson(this.pos);
    this.pos++;
  }

  /** End (exclusive) of the string token starting at `debut`. */
  private finChaine(debut: number): number {
    const t = this.texte;
    let i = debut + 1;
    for (;;) {
      const j = t.indexOf(0x22, i);
      if (j < 0) throw new ErreurJson(debut);
      let barres = 0;
      for (let k = j - 1; t[k] === 0x5c; k--) barres++;
      if (barres % 2 === 0) return j + 1;
      i = j + 1;
    }
  }

  /** End (exclusive) of the value starting at `debut`; JSON.parse checks its inside. */
  private finValeur(debut: number): number {
    const t = this.texte;
    const c = t[debut];
    if (c === 0x22) return this.finChaine(debut);
    if (c === 0x7b || c === 0x5b) {
      let niveau = 0;
      for (let i = debut; i < t.length; i++) {
        const d = t[i];
        if (d === 0x22) i = this.finChaine(i) - 1;
        else if (d === 0x7b || d === 0x5b) niveau++;
        else if ((d === 0x7d || d === 0x5d) && --niveau === 0) return i + 1;
      }
      throw new ErreurJson(debut);
    }
    let i = debut;
    while (i < t.length && !FIN_SCALAIRE.has(t[i])) i++;
    if (i === debut) throw new ErreurJson(debut);
    return i;
  }

  private extrait(debut: number, fin: number): string {
    return decodeur.decode(this.texte.subarray(debut, fin));
  }

  private brut(): unknown {
    const fin = this.finValeur(this.pos);
    const valeur: unknown = JSON.parse(this.extrait(this.pos, fin));
    this.pos = fin;
    return valeur;
  }

  async valeur(niveau: number): Promise<unknown> {
    this.blancs();
    const c = this.texte[this.pos];
    if (niveau < this.options.profondeur && c === 0x7b) return this.objet(niveau);
    if (niveau < this.options.profondeur && c === 0x5b) return this.tableau(niveau);
    await this.peutEtreCeder();
    return this.brut();
  }

  private async objet(niveau: number): Promise<Record<string, unknown>> {
    const objet: Record<string, unknown> = {};
    this.pos++;
    this.blancs();
    if (this.texte[this.pos] === 0x7d) {
      this.pos++;
      return objet;
    }
    for (;;) {
      this.blancs();
      if (this.texte[this.pos] !== 0x22) throw new ErreurJson(this.pos);
      const fin = this.finChaine(this.pos);
      const cle = JSON.parse(this.extrait(this.pos, fin)) as string;
      this.pos = fin;
      this.blancs();
      this.attendre(0x3a);
      const valeur =
        niveau === 0 && this.options.membresOctets?.includes(cle) ? await this.octets() : await this.valeur(niveau + 1);
      // defineProperty: a member named "__proto__" stays a plain member, as with JSON.parse.
      Object.defineProperty(objet, cle, { value: valeur, writable: true, enumerable: true, configurable: true });
      this.blancs();
      const c = this.texte[this.pos++];
      if (c === 0x7d) return objet;
      if (c !== 0x2c) throw new ErreurJson(this.pos - 1);
    }
  }

  private async tableau(niveau: number): Promise<unknown[]> {
    const tableau: unknown[] = [];
    this.pos++;
    this.blancs();
    if (this.texte[this.pos] === 0x5d) {
      this.pos++;
      return tableau;
    }
    for (;;) {
      tableau.push(await this.valeur(niveau + 1));
      this.blancs();
      const c = this.texte[this.pos++];
      if (c === 0x5d) return tableau;
      if (c !== 0x2c) throw new ErreurJson(this.pos - 1);
    }
  }

  /**
   * An array of whole numbers 0–255 into bytes. Anything else in it (a sign,
   * a fraction, a string) makes the text unusable as binary data.
   */
  private async octets(): Promise<Uint8Array | unknown> {
    this.blancs();
    if (this.texte[this.pos] !== 0x5b) return this.valeur(1);
    const t = this.texte;
    let octets = new Uint8Array(1024);
    let n = 0;
    this.pos++;
    this.blancs();
    if (t[this.pos] === 0x5d) {
      this.pos++;
      return octets.slice(0, 0);
    }
    const cadence = this.options.cadence;
    let pos = this.pos;
    for (let tour = 0; ; tour++) {
      if ((tour & 0xffff) === 0 && tour > 0 && cadence.epuisee) {
        this.pos = pos;
        this.options.progression?.(pos / t.length);
        await cadence.ceder();
      }
      while (estBlanc(t[pos])) pos++;
      const debut = pos;
      let valeur = 0;
      let c = t[pos];
      while (c >= 0x30 && c <= 0x39) {
        valeur = valeur * 10 + (c - 0x30);
        c = t[++pos];
      }
      const chiffres = pos - debut;
      if (chiffres === 0 || chiffres > 3 || valeur > 255 || (chiffres > 1 && t[debut] === 0x30)) {
        this.pos = debut;
        throw new ErreurJson(debut);
      }
      if (n === octets.length) {
        const plus = new Uint8Array(octets.length * 2);
        plus.set(octets);
        octets = plus;
      }
      octets[n++] = valeur;
      while (estBlanc(t[pos])) pos++;
      c = t[pos++];
      if (c === 0x5d) break;
      if (c !== 0x2c) throw new ErreurJson(pos - 1);
    }
    this.pos = pos;
    return octets.slice(0, n);
  }
}

/** A JSON text, or its UTF-8 bytes (a file read as bytes, a decrypted plaintext). */
export async function lireJsonParTranches(source: string | Uint8Array, options: OptionsLecture = {}): Promise<unknown> {
  const octets = typeof source === 'string' ? new TextEncoder().encode(source) : source;
  const lecteur = new Lecteur(octets, { profondeur: 1, cadence: new Cadence(), ...options });
  // A file's UTF-8 byte-order mark: reading the file as text drops it too.
  if (typeof source !== 'string' && octets[0] === 0xef && octets[1] === 0xbb && octets[2] === 0xbf) lecteur.pos = 3;
  const valeur = await lecteur.valeur(0);
  lecteur.blancs();
  if (lecteur.pos !== octets.length) throw new ErreurJson(lecteur.pos);
  options.progression?.(1);
  return valeur;
}
