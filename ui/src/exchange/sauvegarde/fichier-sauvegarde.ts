import { Base64Progressif } from '../base64-progressif';
import { Cadence } from '../cadence';
import type { EnveloppeSauvegarde } from './chiffrement';

// The backup file: the envelope as JSON indented with two spaces, every byte
// on a line of its own (the text JSON.stringify(enveloppe, null, 2) gives with
// the byte fields as arrays). About 8.5 times the ciphertext: it is written
// in slices of bytes straight into a Blob (or Base64), never held whole as
// one text.

const encodeur = new TextEncoder();

// "    <n>,\n" and "    <n>\n" for every byte value, encoded once.
const LIGNES = Array.from({ length: 256 }, (_, n) => encodeur.encode(`    ${n},\n`));
const DERNIERES = Array.from({ length: 256 }, (_, n) => encodeur.encode(`    ${n}\n`));

const TAMPON = 3 * 0x40000; // 768 KiB of text per slice

export interface OptionsFichier {
  cadence?: Cadence;
  /** Share of the bytes written, 0…1. */
  progression?: (fraction: number) => void;
}

/**
 * The file's bytes in consecutive slices, what the chunked file save reads.
 * Not joined into a Blob: building a Blob of a hundred megabytes is one task
 * of seconds on the page.
 */
export async function enveloppeEnParties(enveloppe: EnveloppeSauvegarde, options: OptionsFichier = {}): Promise<Uint8Array[]> {
  const parties: Uint8Array[] = [];
  await ecrireEnveloppe(enveloppe, (octets) => parties.push(octets.slice()), options);
  return parties;
}

export async function enveloppeEnBase64(enveloppe: EnveloppeSauvegarde, options: OptionsFichier = {}): Promise<string> {
  const sortie = new Base64Progressif();
  await ecrireEnveloppe(enveloppe, (octets) => sortie.ajouterOctets(octets), options);
  return sortie.terminer();
}

/** Hands the file's bytes to `sortie` in slices; the slice is reused after the call. */
async function ecrireEnveloppe(
  enveloppe: EnveloppeSauvegarde,
  sortie: (octets: Uint8Array) => void,
  { cadence = new Cadence(), progression }: OptionsFichier,
): Promise<void> {
  const tampon = new Uint8Array(TAMPON);
  let n = 0;
  const vider = () => {
    if (n > 0) sortie(tampon.subarray(0, n));
    n = 0;
  };
  const ecrire = (octets: Uint8Array) => {
    if (n + octets.length > TAMPON) vider();
    tampon.set(octets, n);
    n += octets.length;
  };
  const total = enveloppe.sel.length + enveloppe.iv.length + enveloppe.donnees.length;
  let faits = 0;

  const scalaires = ['version', 'algorithme', 'kdf', 'iterations'] as const;
  ecrire(encodeur.encode(`{\n${scalaires.map((c) => `  "${c}": ${JSON.stringify(enveloppe[c])},\n`).join('')}`));
  const champs = ['sel', 'iv', 'donnees'] as const;
  for (const [rang, champ] of champs.entries()) {
    const octets = enveloppe[champ];
    const fin = rang === champs.length - 1 ? '\n' : ',\n';
    if (octets.length === 0) {
      ecrire(encodeur.encode(`  "${champ}": []${fin}`));
      continue;
    }
    ecrire(encodeur.encode(`  "${champ}": [\n`));
    const dernier = octets.length - 1;
    for (let i = 0; i < dernier; i++) {
      // The hot loop of the export: a plain copy of at most 9 bytes beats a call to set().
      if (n > TAMPON - 16) {
        vider();
        if (cadence.epuisee) {
          progression?.((faits + i) / total);
          await cadence.ceder();
        }
      }
      const ligne = LIGNES[octets[i]];
      for (let k = 0; k < ligne.length; k++) tampon[n++] = ligne[k];
    }
    ecrire(DERNIERES[octets[dernier]]);
    ecrire(encodeur.encode(`  ]${fin}`));
    faits += octets.length;
  }
  ecrire(encodeur.encode('}'));
  vider();
  progression?.(1);
}
