// Test helper: reads a QR data URI back with jsQR, a decoder that shares no
// code with the encoder. Never imported by the application.
import jsQR from 'jsqr';
import { PREFIXE_DATA_URI } from './qr-code';

/** SVG document behind the data URI. */
export function documentSvg(uri: string): string {
  if (!uri.startsWith(PREFIXE_DATA_URI)) throw new Error(`Not an SVG data URI: ${uri.slice(0, 40)}`);
  return decodeURIComponent(uri.slice(PREFIXE_DATA_URI.length));
}

/**
 * Reads the image back the way a scanner sees it: the dark squares of the SVG
 * path painted into an RGBA bitmap (view box included, so the quiet zone is
 * the image's own), enlarged, then decoded by jsQR, which shares nothing with
 * the encoder. `taches` lists modules (view-box column, row) painted the wrong
 * colour, as a smudge on paper would: the symbol must still read through its
 * error correction.
 */
export function lireQr(uri: string, taches: [number, number][] = []): { octets: number[]; version: number } | null {
  const svg = documentSvg(uri);
  const w = Number(/viewBox="0 0 (\d+) \1"/.exec(svg)?.[1]);
  const d = /<path fill="#111318" d="([^"]*)"\/>/.exec(svg)?.[1] ?? '';
  const sombres = new Set([...d.matchAll(/M(\d+),(\d+)h1v1h-1z/g)].map(([, x, y]) => `${x},${y}`));
  for (const [x, y] of taches) {
    const cle = `${x},${y}`;
    if (!sombres.delete(cle)) sombres.add(cle);
  }
  const echelle = 6;
  const cote = w * echelle;
  const pixels = new Uint8ClampedArray(cote * cote * 4).fill(255);
  for (const [x, y] of [...sombres].map((c) => c.split(',').map(Number))) {
    for (let py = y * echelle; py < (y + 1) * echelle; py++) {
      for (let px = x * echelle; px < (x + 1) * echelle; px++) {
        const i = (py * cote + px) * 4;
        pixels[i] = 0x11;
        pixels[i + 1] = 0x13;
        pixels[i + 2] = 0x18;
      }
    }
  }
  const r = jsQR(pixels, cote, cote, { inversionAttempts: 'dontInvert' });
  return r && { octets: r.binaryData, version: r.version };
}

