import { afterEach, describe, expect, it, vi } from 'vitest';
import { enregistrerFichier, nomDossierApp, TAILLE_MORCEAU, texteVersBase64, tranches } from './enregistrer-fichier';

type Global = { __KORVEL_HOST__?: unknown };

describe('enregistrerFichier', () => {
  const { createObjectURL, revokeObjectURL } = URL;
  afterEach(() => {
    URL.createObjectURL = createObjectURL;
    URL.revokeObjectURL = revokeObjectURL;
    delete (globalThis as Global).__KORVEL_HOST__;
    vi.restoreAllMocks();
  });

  it('saves through the host into the application folder and reports the path', async () => {
    const invoke = vi.fn().mockResolvedValue('/home/a/Documents/KORVEL Vestora/x.pdf');
    (globalThis as Global).__KORVEL_HOST__ = { invoke };
    const r = await enregistrerFichier('x.pdf', 'application/pdf', 'QUJD', true);
    expect(invoke).toHaveBeenCalledWith('enregistrer_fichier_local', {
      dossierApp: 'KORVEL Vestora', nomFichier: 'x.pdf', contenuBase64: 'QUJD', ouvrirApres: true,
    });
    expect(r).toEqual({ ok: true, chemin: '/home/a/Documents/KORVEL Vestora/x.pdf', message: 'Fichier enregistré dans : /home/a/Documents/KORVEL Vestora/x.pdf' });

    invoke.mockRejectedValueOnce(new Error('Écriture fichier impossible : Permission denied'));
    expect(await enregistrerFichier('x.pdf', 'application/pdf', 'QUJD')).toEqual({
      ok: false, message: "Échec d'enregistrement Windows : Écriture fichier impossible : Permission denied",
    });
  });

  it('falls back to a browser download holding the decoded bytes', async () => {
    let blob: Blob | undefined;
    URL.createObjectURL = vi.fn((b: Blob) => {
      blob = b;
      return 'blob:x';
    });
    URL.revokeObjectURL = vi.fn();
    const clic = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      expect(this.download).toBe('module1-01-12-2026.csv');
    });
    const r = await enregistrerFichier('module1-01-12-2026.csv', 'text/csv;charset=utf-8', texteVersBase64('\uFEFFé;à'));
    expect(r).toEqual({ ok: true, message: 'Fichier « module1-01-12-2026.csv » téléchargé.' });
    expect(clic).toHaveBeenCalledOnce();
    const octets = await new Promise<ArrayBuffer>((ok) => {
      const lecteur = new FileReader();
      lecteur.onload = () => ok(lecteur.result as ArrayBuffer);
      lecteur.readAsArrayBuffer(blob!);
    });
    expect([...new Uint8Array(octets)]).toEqual([...new TextEncoder().encode('\uFEFFé;à')]);

    URL.createObjectURL = vi.fn(() => {
      throw new Error('refusé');
    });
    expect(await enregistrerFichier('a.pdf', 'application/pdf', 'QUJD')).toEqual({ ok: false, message: 'Échec du téléchargement : refusé' });
  });

  it.each([
    ['KORVEL Vestora', 'KORVEL Vestora'],
    ['  Épreuve: été/2026 ', 'Epreuve ete2026'],
    ['«»', 'KORVEL'],
  ])('folder name %j → %j', (nom, attendu) => expect(nomDossierApp(nom)).toBe(attendu));
});

/** The test DOM's Blob has no arrayBuffer(). */
const lireBlob = (blob: Blob) =>
  new Promise<Uint8Array>((ok) => {
    const lecteur = new FileReader();
    lecteur.onload = () => ok(new Uint8Array(lecteur.result as ArrayBuffer));
    lecteur.readAsArrayBuffer(blob);
  });

/**
 * A host that keeps what the chunked save sends, as the real one does: chunks
 * in order, each a fresh buffer of at most one chunk, Base64 when the bridge
 * carries no bytes; with `corps`, chunks come as request bodies (bytes, a
 * Blob, or the Base64 text standing for its argument). `panne`: the command
 * that fails, to see the abandon.
 */
function hoteEnMorceaux({ octets = true, panne = '', corps = false } = {}) {
  const recus: Uint8Array[] = [];
  let total = 0;
  const appels: string[] = [];
  let annonce = -1;
  const invoke = vi.fn(async (commande: string, args: Record<string, unknown>) => {
    appels.push(commande);
    if (commande === panne) throw new Error('Écriture fichier impossible : No space left on device');
    if (commande === 'enregistrer_fichier_debut') {
      annonce = args.taille as number;
      return 'id-1';
    }
    if (commande === 'enregistrer_fichier_morceau') {
      expect(args.transfert).toBe('id-1');
      expect(args.position).toBe(total);
      let morceau: Uint8Array;
      if (octets) {
        expect(args.contenuBase64).toBeUndefined();
        morceau = args.octets as Uint8Array;
        // A copy of its own: a view on the whole file would carry all of it.
        expect(morceau.buffer.byteLength).toBe(morceau.length);
      } else {
        morceau = Buffer.from(args.contenuBase64 as string, 'base64');
      }
      expect(morceau.length).toBeGreaterThan(0);
      expect(morceau.length).toBeLessThanOrEqual(TAILLE_MORCEAU);
      recus.push(morceau);
      total += morceau.length;
      return total;
    }
    if (commande === 'enregistrer_fichier_fin') return '/docs/KORVEL Vestora/f.json';
    return null;
  });
  // As the request would: the bytes of a view only, a Blob read, a text sent as UTF-8.
  const envoyer = vi.fn(async (commande: string, args: Record<string, unknown>, contenu: unknown, texte?: string) => {
    appels.push(commande);
    if (commande === panne) throw new Error('Écriture fichier impossible : No space left on device');
    expect(commande).toBe('enregistrer_fichier_morceau');
    expect(args.transfert).toBe('id-1');
    expect(args.position).toBe(total);
    let morceau: Uint8Array;
    if (typeof contenu === 'string') {
      expect(texte).toBe('contenuBase64');
      morceau = Buffer.from(contenu, 'base64');
    } else {
      expect(texte).toBeUndefined();
      morceau = contenu instanceof Blob ? await lireBlob(contenu) : Uint8Array.from(contenu as Uint8Array);
    }
    expect(morceau.length).toBeGreaterThan(0);
    expect(morceau.length).toBeLessThanOrEqual(TAILLE_MORCEAU);
    recus.push(morceau);
    total += morceau.length;
    return total;
  });
  (globalThis as Global).__KORVEL_HOST__ = corps ? { invoke, octets, corps: true, envoyer } : { invoke, octets };
  return { invoke, envoyer, appels, octetsRecus: () => Buffer.concat(recus), annonce: () => annonce };
}

describe('enregistrerFichier in chunks', () => {
  afterEach(() => {
    delete (globalThis as Global).__KORVEL_HOST__;
  });

  it.each([
    [0, []],
    [1, [[0, 1]]],
    [TAILLE_MORCEAU, [[0, TAILLE_MORCEAU]]],
    [TAILLE_MORCEAU + 1, [[0, TAILLE_MORCEAU], [TAILLE_MORCEAU, TAILLE_MORCEAU + 1]]],
  ])('cuts %i bytes into %j', (taille, attendu) => expect(tranches(taille)).toEqual(attendu));

  const motif = (n: number) => Uint8Array.from({ length: n }, (_, i) => (i * 7 + (i >> 8)) & 0xff);

  it.each([
    ['bytes', 0, true],
    ['bytes', 1, true],
    ['bytes', TAILLE_MORCEAU - 1, true],
    ['Blob', TAILLE_MORCEAU, true],
    ['Blob', TAILLE_MORCEAU + 1, true],
    ['parts', 2 * TAILLE_MORCEAU + 7, true],
    ['bytes', TAILLE_MORCEAU + 2, false],
    ['bytes', TAILLE_MORCEAU + 3, 'corps'],
    ['Blob', 2 * TAILLE_MORCEAU, 'corps'],
    ['parts', TAILLE_MORCEAU + 7, 'corps'],
  ])('sends %s of %i bytes exactly, binary bridge %s', async (forme, taille, binaire) => {
    const hote = hoteEnMorceaux({ octets: binaire === true, corps: binaire === 'corps' });
    const contenu = motif(taille);
    const etapes: number[] = [];
    // Parts of uneven sizes, one of them spanning a chunk boundary.
    const parties = [contenu.slice(0, 1000), contenu.slice(1000, TAILLE_MORCEAU + 5), contenu.slice(TAILLE_MORCEAU + 5)];
    const forme_ = forme === 'Blob' ? new Blob([contenu]) : forme === 'parts' ? parties : contenu;
    const r = await enregistrerFichier('f.json', 'application/json', forme_, false, {
      progression: (f) => etapes.push(f),
    });
    expect(r).toEqual({ ok: true, chemin: '/docs/KORVEL Vestora/f.json', message: 'Fichier enregistré dans : /docs/KORVEL Vestora/f.json' });
    expect(hote.annonce()).toBe(taille);
    expect(hote.octetsRecus().equals(contenu)).toBe(true);
    expect(hote.appels.at(-1)).toBe('enregistrer_fichier_fin');
    expect(etapes.at(-1) ?? 1).toBe(1);
  });

  it('keeps a character cut across two chunks whole once the host joins them', async () => {
    const hote = hoteEnMorceaux();
    // "é" is two bytes: its first byte ends the first chunk.
    const texte = 'a'.repeat(TAILLE_MORCEAU - 1) + 'é€𝄞';
    const r = await enregistrerFichier('t.txt', 'text/plain', new TextEncoder().encode(texte));
    expect(r.ok).toBe(true);
    expect(hote.invoke.mock.calls.filter(([c]) => c === 'enregistrer_fichier_morceau')).toHaveLength(2);
    expect(new TextDecoder('utf-8', { fatal: true }).decode(hote.octetsRecus())).toBe(texte);
  });

  it.each([false, true])('sends a long Base64 text in pieces that each decode alone, request bodies %s', async (corps) => {
    const hote = hoteEnMorceaux({ octets: false, corps });
    // Not a multiple of 3: the text ends with padding.
    const contenu = motif((9 << 20) + 1);
    const r = await enregistrerFichier('grand.pdf', 'application/pdf', Buffer.from(contenu).toString('base64'));
    expect(r.ok).toBe(true);
    expect(hote.appels[0]).toBe('enregistrer_fichier_debut');
    expect(hote.annonce()).toBe(contenu.length);
    expect(hote.octetsRecus().equals(contenu)).toBe(true);
  });

  it.each([
    ['enregistrer_fichier_morceau', false],
    ['enregistrer_fichier_fin', false],
    ['enregistrer_fichier_morceau', true],
  ])(
    'abandons the transfer when %s fails, and says why (request bodies %s)',
    async (panne, corps) => {
      const hote = hoteEnMorceaux({ panne, corps });
      const r = await enregistrerFichier('f.json', 'application/json', motif(10));
      expect(r).toEqual({ ok: false, message: "Échec d'enregistrement Windows : Écriture fichier impossible : No space left on device" });
      expect(hote.appels.at(-1)).toBe('enregistrer_fichier_abandon');
    },
  );
});
