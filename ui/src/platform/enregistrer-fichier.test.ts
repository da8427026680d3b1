import { afterEach, describe, expect, it, vi } from 'vitest';
import { enregistrerFichier, nomDossierApp, texteVersBase64 } from './enregistrer-fichier';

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
