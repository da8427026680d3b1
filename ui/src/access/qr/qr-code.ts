// A small QR Code encoder (ISO/IEC 18004) for the invitation links: byte mode,
// error-correction level L, versions 1 to 8 and the single mask 000, drawn as
// an SVG data URI. Invitation links are about 55 bytes, so this narrow range is
// all the team screen needs, and it works offline with no library.

// ---- GF(256), primitive polynomial x⁸ + x⁴ + x³ + x² + 1, generator 2 -------

const POLYNOME_PRIMITIF = 0x11d;

/** αⁱ for i = 0…511: the upper half repeats the lower so a sum of two logarithms indexes it directly. */
export const EXP = new Uint8Array(512);
/** log(αⁱ) = i for i = 0…254; log(0) is never read. */
export const LOG = new Uint8Array(256);

{
  let x = 1;
  for (let i = 0; i < 255; i++) {
    EXP[i] = x;
    LOG[x] = i;
    x <<= 1;
    if (x & 0x100) x ^= POLYNOME_PRIMITIF;
  }
  for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
}

export function multiplier(a: number, b: number): number {
  return a === 0 || b === 0 ? 0 : EXP[LOG[a] + LOG[b]];
}

// ---- versions at level L ----------------------------------------------------

export interface VersionQr {
  version: number;
  taille: number;
  donnees: number;
  correctionParBloc: number;
  blocs: number;
  alignements: readonly number[];
}

const v = (
  version: number,
  donnees: number,
  correctionParBloc: number,
  blocs: number,
  alignements: number[],
): VersionQr => ({ version, taille: 17 + 4 * version, donnees, correctionParBloc, blocs, alignements });

export const VERSIONS: readonly VersionQr[] = [
  v(1, 19, 7, 1, []),
  v(2, 34, 10, 1, [6, 18]),
  v(3, 55, 15, 1, [6, 22]),
  v(4, 80, 20, 1, [6, 26]),
  v(5, 108, 26, 1, [6, 30]),
  v(6, 136, 18, 2, [6, 34]),
  v(7, 156, 20, 2, [6, 22, 38]),
  v(8, 194, 24, 2, [6, 24, 42]),
];

/** Level L with mask 000, BCH-coded and masked: the only format word used. */
export const MOT_FORMAT = 0x77c4;
/** Version words of versions 7 and 8 (18 bits each). */
const MOTS_VERSION: Readonly<Record<number, number>> = { 7: 0x07c94, 8: 0x085bc };

/** Longest text kept, in UTF-8 bytes (version 8). */
export const OCTETS_MAX = VERSIONS[VERSIONS.length - 1].donnees - 2;

const encodeur = new TextEncoder();

/** The smallest version whose capacity holds n bytes, else version 8. */
export function choisirVersion(n: number): VersionQr {
  return VERSIONS.find((ver) => n + 2 <= ver.donnees) ?? VERSIONS[VERSIONS.length - 1];
}

// ---- data and error-correction codewords -----------------------------------

/** Generator polynomial of degree e, coefficients from the highest degree; the leading 1 included. */
function polynomeGenerateur(e: number): Uint8Array {
  let g = Uint8Array.of(1);
  for (let i = 0; i < e; i++) {
    const suivant = new Uint8Array(g.length + 1);
    for (let j = 0; j < g.length; j++) {
      suivant[j] ^= g[j];
      suivant[j + 1] ^= multiplier(g[j], EXP[i]);
    }
    g = suivant;
  }
  return g;
}

/** Remainder of bloc(x)·xᵉ divided by the generator. */
export function correctionBloc(bloc: Uint8Array, e: number): Uint8Array {
  const g = polynomeGenerateur(e);
  const reste = new Uint8Array(e);
  for (const octet of bloc) {
    const facteur = octet ^ reste[0];
    reste.copyWithin(0, 1);
    reste[e - 1] = 0;
    for (let j = 0; j < e; j++) reste[j] ^= multiplier(g[j + 1], facteur);
  }
  return reste;
}

/** The D data codewords: mode, count, bytes, terminator, bit padding, then 236/17 pads. */
export function motsDonnees(octets: Uint8Array, ver: VersionQr): Uint8Array {
  const capaciteBits = ver.donnees * 8;
  const bits: number[] = [];
  const ecrire = (valeur: number, longueur: number) => {
    for (let i = longueur - 1; i >= 0; i--) bits.push((valeur >>> i) & 1);
  };
  ecrire(0b0100, 4);
  ecrire(octets.length, 8);
  for (const o of octets) ecrire(o, 8);
  for (let i = 0; i < 4 && bits.length < capaciteBits; i++) bits.push(0);
  while (bits.length % 8 !== 0) bits.push(0);

  const mots = new Uint8Array(ver.donnees);
  let n = 0;
  for (; n < bits.length / 8; n++) {
    let o = 0;
    for (let i = 0; i < 8; i++) o = (o << 1) | bits[n * 8 + i];
    mots[n] = o;
  }
  for (let pad = 0; n < ver.donnees; n++, pad ^= 1) mots[n] = pad === 0 ? 0xec : 0x11;
  return mots;
}

/** Data and error-correction codewords of every block, interleaved column by column. */
export function motsEntrelaces(donnees: Uint8Array, ver: VersionQr): Uint8Array {
  const parBloc = ver.donnees / ver.blocs;
  const blocs: Uint8Array[] = [];
  const corrections: Uint8Array[] = [];
  for (let b = 0; b < ver.blocs; b++) {
    const bloc = donnees.subarray(b * parBloc, (b + 1) * parBloc);
    blocs.push(bloc);
    corrections.push(correctionBloc(bloc, ver.correctionParBloc));
  }
  const sortie: number[] = [];
  for (let i = 0; i < parBloc; i++) for (const bloc of blocs) sortie.push(bloc[i]);
  for (let i = 0; i < ver.correctionParBloc; i++) for (const c of corrections) sortie.push(c[i]);
  return Uint8Array.from(sortie);
}

// ---- the matrix ------------------------------------------------------------

export interface SymboleQr {
  version: number;
  taille: number;
  /** The bytes actually drawn (at most 192). */
  octets: Uint8Array;
  /** modules[row][column], true for dark. */
  modules: boolean[][];
}

export function symboleQr(texte: unknown): SymboleQr {
  const tous = encodeur.encode(String(texte ?? ''));
  const ver = choisirVersion(tous.length);
  // May split a multi-byte character: the symbol then holds the first 192 bytes as they are.
  const octets = tous.subarray(0, ver.donnees - 2);
  const mots = motsEntrelaces(motsDonnees(octets, ver), ver);

  const S = ver.taille;
  const modules = Array.from({ length: S }, () => new Array<boolean>(S).fill(false));
  const fonction = Array.from({ length: S }, () => new Array<boolean>(S).fill(false));
  const poser = (r: number, c: number, sombre: boolean) => {
    modules[r][c] = sombre;
    fonction[r][c] = true;
  };

  // Finder patterns with their light separators, clipped at the edges.
  for (const [r0, c0] of [[0, 0], [0, S - 7], [S - 7, 0]]) {
    for (let dr = -1; dr <= 7; dr++) {
      for (let dc = -1; dc <= 7; dc++) {
        const r = r0 + dr;
        const c = c0 + dc;
        if (r < 0 || r >= S || c < 0 || c >= S) continue;
        const dedans = dr >= 0 && dr <= 6 && dc >= 0 && dc <= 6;
        const anneau = dr === 0 || dr === 6 || dc === 0 || dc === 6;
        const coeur = dr >= 2 && dr <= 4 && dc >= 2 && dc <= 4;
        poser(r, c, dedans && (anneau || coeur));
      }
    }
  }

  for (let i = 8; i <= S - 9; i++) {
    poser(6, i, i % 2 === 0);
    poser(i, 6, i % 2 === 0);
  }

  for (const r of ver.alignements) {
    for (const c of ver.alignements) {
      if ((r === 6 && c === 6) || (r === 6 && c === S - 7) || (r === S - 7 && c === 6)) continue;
      for (let dr = -2; dr <= 2; dr++) {
        for (let dc = -2; dc <= 2; dc++) poser(r + dr, c + dc, Math.max(Math.abs(dr), Math.abs(dc)) !== 1);
      }
    }
  }

  poser(S - 8, 8, true);

  // Format areas are reserved now and written last.
  for (let i = 0; i <= 8; i++) {
    if (i === 6) continue;
    fonction[8][i] = true;
    fonction[i][8] = true;
  }
  for (let i = 0; i < 8; i++) {
    fonction[8][S - 1 - i] = true;
    fonction[S - 1 - i][8] = true;
  }

  const motVersion = MOTS_VERSION[ver.version];
  if (motVersion !== undefined) {
    for (let k = 0; k < 18; k++) {
      const sombre = ((motVersion >>> k) & 1) === 1;
      const a = Math.floor(k / 3);
      const b = S - 11 + (k % 3);
      poser(a, b, sombre);
      poser(b, a, sombre);
    }
  }

  // Data in two-column strips from the right, zigzagging, mask 000 applied on the way.
  let bit = 0;
  const totalBits = mots.length * 8;
  let monte = true;
  for (let droite = S - 1; droite >= 1; droite -= 2) {
    if (droite === 6) droite = 5;
    for (let pas = 0; pas < S; pas++) {
      const r = monte ? S - 1 - pas : pas;
      for (const c of [droite, droite - 1]) {
        if (fonction[r][c]) continue;
        let sombre = false;
        if (bit < totalBits) sombre = ((mots[bit >>> 3] >>> (7 - (bit & 7))) & 1) === 1;
        bit++;
        modules[r][c] = (r + c) % 2 === 0 ? !sombre : sombre;
      }
    }
    monte = !monte;
  }

  for (let k = 0; k < 15; k++) {
    const sombre = ((MOT_FORMAT >>> k) & 1) === 1;
    // First copy, down column 8.
    if (k <= 5) modules[k][8] = sombre;
    else if (k <= 7) modules[k + 1][8] = sombre;
    else modules[S - 15 + k][8] = sombre;
    // Second copy, along row 8.
    if (k <= 7) modules[8][S - 1 - k] = sombre;
    else if (k === 8) modules[8][7] = sombre;
    else modules[8][14 - k] = sombre;
  }

  return { version: ver.version, taille: S, octets: Uint8Array.from(octets), modules };
}

// ---- SVG -------------------------------------------------------------------

const ZONE_CALME = 4;

/** The symbol as an SVG document: 4-module quiet zone, white background, one dark path. */
export function svgQr(symbole: SymboleQr, taillePx: number): string {
  const w = symbole.taille + 2 * ZONE_CALME;
  let chemin = '';
  symbole.modules.forEach((ligne, r) =>
    ligne.forEach((sombre, c) => {
      if (sombre) chemin += `M${c + ZONE_CALME},${r + ZONE_CALME}h1v1h-1z`;
    }),
  );
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${taillePx}" height="${taillePx}" viewBox="0 0 ${w} ${w}">` +
    `<rect width="100%" height="100%" fill="#FFFFFF"/>` +
    `<path fill="#111318" d="${chemin}"/>` +
    `</svg>`
  );
}

export const PREFIXE_DATA_URI = 'data:image/svg+xml;charset=utf-8,';

/** The QR code of a text as an image source; never fails (longer texts are cut to 192 bytes). */
export function qrCodeSvg(texte: unknown, taillePx = 220): string {
  return PREFIXE_DATA_URI + encodeURIComponent(svgQr(symboleQr(texte), taillePx));
}
