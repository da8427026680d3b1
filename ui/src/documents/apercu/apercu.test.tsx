import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT } from '../../core/structure';
import type { DocumentAssemble } from '../document';
import { lireOrientations } from '../preferences-documents';
import { ApercuA4, type ProprietesApercu } from './apercu-a4';
import { nombrePages, pageDocument, zoomAjuste, zoomPas } from './pagination';

const liste = (n: number, orientation: 'portrait' | 'landscape' = 'portrait'): DocumentAssemble => ({
  titre: 'État — Commandes',
  dateDocument: '01/12/2026',
  structure: { ...STRUCTURE_DEFAUT, niveaux: [] },
  entetes: ['Réf.', 'Total'],
  lignes: Array.from({ length: n }, (_, i) => [`CMD-${i + 1}`, '1 000 FCFA']),
  ligneTotaux: [`TOTAL (${n})`, `${n} 000 FCFA`],
  alignements: ['center', 'right'],
  alignementsCellules: Array.from({ length: n }, (_, i) => [i === 20 ? { h: 'right', v: 'top', pad: 'compact' } : { h: 'center', v: 'middle', pad: 'normal' }, { h: 'right', v: 'middle', pad: 'normal' }]),
  signable: true,
  orientation,
});

describe('preview pages and zoom', () => {
  it.each([
    [35, 'portrait', [16, 16, 3]],
    [35, 'landscape', [10, 10, 10, 5]],
    [16, 'portrait', [16]],
    [0, 'portrait', [0]],
  ] as const)('%i rows in %s → pages of %j', (n, o, tailles) => {
    const doc = liste(n, o);
    expect(nombrePages(doc)).toBe(tailles.length);
    expect(tailles.map((_, p) => pageDocument(doc, p).lignes.length)).toEqual(tailles);
    expect(pageDocument(doc, tailles.length - 1).derniere).toBe(true);
  });

  it('fits the width or the whole page, keeps a manual zoom and ignores tiny moves', () => {
    const feuille = { largeur: 794, hauteur: 1123 };
    expect(zoomAjuste('width', 1, { largeur: 617, hauteur: 500 }, feuille, 1123)).toBe(0.7519);
    expect(zoomAjuste('page', 1, { largeur: 1000, hauteur: 581 }, feuille, 1123)).toBe(0.4996);
    expect(zoomAjuste('width', 1, { largeur: 2000, hauteur: 500 }, feuille, 1123)).toBe(1);
    expect(zoomAjuste('width', 0.5, { largeur: 100, hauteur: 100 }, feuille, 1123)).toBe(0.3023); // at least 240 px
    expect(zoomAjuste('width', 0.753, { largeur: 617, hauteur: 500 }, feuille, 1123)).toBe(0.753);
    expect(zoomAjuste('manual', 1.36, { largeur: 617, hauteur: 500 }, feuille, 1123)).toBe(1.36);
    expect(zoomPas(0.25, -1)).toBe(0.2);
    expect(zoomPas(1.96, 1)).toBe(2);
  });
});

describe('A4 preview dialog', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => {
    cleanup();
    delete (globalThis as { __KORVEL_HOST__?: unknown }).__KORVEL_HOST__;
  });

  const ouvrir = (p: Partial<ProprietesApercu> = {}) => {
    const props: ProprietesApercu = {
      document: liste(35), genre: 'liste', nomFichier: 'module1-portrait.pdf', statut: 'Message du module',
      onOrientation: vi.fn(), onImprimer: vi.fn(), onEnregistrerPdf: vi.fn().mockResolvedValue(undefined),
      onExterne: vi.fn().mockResolvedValue(undefined), onFermer: vi.fn(), ...p,
    };
    const rendu = render(<ApercuA4 {...props} />);
    return { props, rendu };
  };
  const bouton = (nom: string | RegExp) => screen.getByRole('button', { name: nom });

  it('pages through the list, showing totals and signature on the last page only', () => {
    ouvrir();
    expect(screen.getByText('Page 1 / 3')).toBeTruthy();
    expect(bouton('Préc.').hasAttribute('disabled')).toBe(true);
    expect(screen.queryByText('TOTAL (35)')).toBeNull();
    fireEvent.click(bouton('Suiv.'));
    // Cell styles follow the row's place in the whole document (row 21 is on page 2).
    const cellule = screen.getByText('CMD-21');
    expect(cellule.style.textAlign).toBe('right');
    expect(cellule.style.verticalAlign).toBe('top');
    expect(cellule.style.padding).toBe('6px 9px');
    fireEvent.click(bouton('Suiv.'));
    expect(screen.getByText('Page 3 / 3')).toBeTruthy();
    expect(bouton('Suiv.').hasAttribute('disabled')).toBe(true);
    expect(screen.getByText('TOTAL (35)')).toBeTruthy();
    expect(screen.getByText('Signature et cachet')).toBeTruthy();
    expect(screen.getByText('A4 Portrait · Page 3 / 3')).toBeTruthy();
    expect(screen.getByText('Format Portrait (A4 vertical) (210 × 297 mm) · 2 colonnes')).toBeTruthy();
  });

  it('zooms by steps within 20 % and 200 %', () => {
    ouvrir();
    for (let i = 0; i < 20 && !bouton('Zoom avant').hasAttribute('disabled'); i++) fireEvent.click(bouton('Zoom avant'));
    expect(screen.getByText('200 %')).toBeTruthy();
    for (let i = 0; i < 20 && !bouton('Zoom arrière').hasAttribute('disabled'); i++) fireEvent.click(bouton('Zoom arrière'));
    expect(screen.getByText('20 %')).toBeTruthy();
    expect(bouton('Page').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(bouton('Plein écran'));
    expect(bouton('Réduire').getAttribute('aria-pressed')).toBe('true');
  });

  it('stores a new orientation and goes back to the first page with the width fit', () => {
    const { props, rendu } = ouvrir();
    fireEvent.click(bouton('Suiv.'));
    fireEvent.click(bouton('Suiv.'));
    fireEvent.click(bouton('Zoom avant'));
    fireEvent.click(screen.getByRole('radio', { name: 'Portrait' }));
    expect(props.onOrientation).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('radio', { name: 'Paysage' }));
    expect(props.onOrientation).toHaveBeenCalledWith('landscape');
    expect(lireOrientations().liste).toBe('landscape');
    rendu.rerender(<ApercuA4 {...props} document={liste(35, 'landscape')} />);
    expect(screen.getByText('Page 1 / 4')).toBeTruthy();
    expect(bouton('Largeur').getAttribute('aria-pressed')).toBe('true');
  });

  it('announces print and save while they run, then shows the module message again', async () => {
    let finir!: () => void;
    const { props } = ouvrir({ onEnregistrerPdf: vi.fn(() => new Promise<void>((ok) => (finir = ok))) });
    fireEvent.click(bouton(/Enregistrer PDF/));
    expect(screen.getByRole('status').textContent).toBe('Enregistrement du PDF A4 Portrait…');
    await act(async () => finir());
    expect(screen.getByRole('status').textContent).toBe('Message du module');
    fireEvent.click(bouton(/Imprimer/));
    await waitFor(() => expect(props.onImprimer).toHaveBeenCalledOnce());
    fireEvent.click(bouton('Fermer le visualiseur documentaire'));
    fireEvent.click(bouton("Retour à l'écran précédent"));
    expect(props.onFermer).toHaveBeenCalledTimes(2);
  });

  it('shares a list as a saved PDF, and a single record through its own handler', async () => {
    const invoke = vi.fn().mockResolvedValue('/docs/KORVEL Vestora/module1-portrait.pdf');
    (globalThis as { __KORVEL_HOST__?: unknown }).__KORVEL_HOST__ = { invoke };
    const produirePdf = vi.fn().mockResolvedValue('JVBERi0=');
    ouvrir({ produirePdf });
    fireEvent.click(bouton(/Partager/));
    await waitFor(() =>
      expect(screen.getByRole('status').textContent).toBe('Fichier prêt à partager : /docs/KORVEL Vestora/module1-portrait.pdf'),
    );
    expect(invoke).toHaveBeenCalledWith('enregistrer_fichier_local', expect.objectContaining({ nomFichier: 'module1-portrait.pdf', contenuBase64: 'JVBERi0=' }));
    produirePdf.mockRejectedValueOnce(new Error('moteur'));
    fireEvent.click(bouton(/Partager/));
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('Partage PDF impossible.'));
    cleanup();

    const onPartager = vi.fn();
    ouvrir({ genre: 'fiche', onPartager, produirePdf });
    fireEvent.click(bouton(/Partager/));
    await waitFor(() => expect(onPartager).toHaveBeenCalledOnce());
    expect(produirePdf).toHaveBeenCalledTimes(2);
  });
});
