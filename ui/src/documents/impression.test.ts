import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT } from '../core/structure';
import type { DocumentAssemble } from './document';
import { imprimerDocument, imprimerPage, MESSAGE_FENETRE_IMPRESSION, MESSAGE_IMPRESSION, pageImpression } from './impression';

const doc = (modif: Partial<DocumentAssemble> = {}): DocumentAssemble => ({
  titre: 'Bon <b>& "devis"',
  reference: 'R<1>',
  dateDocument: '01/12/2026',
  structure: { ...STRUCTURE_DEFAUT, niveaux: ['Atelier <2>'], nomOrganisme: 'Couture & Fils', signataireNom: 'Awa' },
  entetes: ['Nom', 'Montant'],
  lignes: [['<img src=x onerror=alert(1)>', '10 FCFA'], ['B', '20 FCFA']],
  ligneTotaux: ['TOTAL (2)', '30 FCFA'],
  alignements: ['left', 'right'],
  alignementsCellules: [[{ h: 'center', v: 'bottom', pad: 'compact' }]],
  densiteTableau: 'confort',
  signable: true,
  orientation: 'landscape',
  ...modif,
});

function lire(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

describe('printable page', () => {
  it('shows every document text literally', () => {
    const page = lire(pageImpression(doc()));
    expect(page.title).toBe('Bon <b>& "devis"');
    expect(page.querySelector('h1')?.textContent).toBe('BON <B>& "DEVIS"');
    expect(page.querySelector('.organisme')?.textContent).toBe('Couture & FilsAtelier <2>');
    expect(page.querySelector('.meta')?.textContent).toContain('Réf. : R<1>');
    expect(page.querySelector('td')?.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(page.querySelectorAll('img, script')).toHaveLength(0);
    expect(page.documentElement.lang).toBe('fr');
  });

  it('lays out the page for its orientation, cell styles, totals, signature and footer', () => {
    const html = pageImpression(doc());
    expect(html).toContain('@page{size:A4 landscape;margin:10mm;');
    expect(pageImpression(doc({ orientation: undefined }))).toContain('@page{size:A4 portrait;margin:12mm;');
    // Pages are numbered by the printer's own counter, never by an estimate.
    expect(html).toContain('@bottom-right{content:"Page " counter(page) " / " counter(pages)');
    const page = lire(html);
    const [premiere, seconde] = page.querySelectorAll('tbody td');
    expect(premiere.getAttribute('style')).toBe('text-align:center;vertical-align:bottom;padding:6px 9px');
    expect(seconde.getAttribute('style')).toBe('text-align:right;vertical-align:middle;padding:14px 16px');
    expect(page.querySelector('th')?.getAttribute('style')).toBe('text-align:left;vertical-align:middle;padding:14px 16px');
    expect([...page.querySelectorAll('tr.totaux td')].map((td) => td.getAttribute('style'))).toEqual([
      'text-align:left;vertical-align:middle;padding:14px 16px', 'text-align:right;vertical-align:middle;padding:14px 16px',
    ]);
    expect(page.querySelector('.signature')?.textContent).toBe('Fait à Brazzaville, le 01/12/2026Le ResponsableSignature et cachetAwa');
    expect(page.querySelector('.pied')?.textContent).toBe('A4 Paysage');
    expect(lire(pageImpression(doc({ signable: false }))).querySelector('.signature')).toBeNull();
  });
});

describe('imprimerPage', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    document.body.innerHTML = '';
  });

  it('prints the frame after 180 ms, gives the focus back, tells the window the orientation and removes the frame 3 s later', () => {
    const imprimer = vi.fn();
    const fenetre = vi.spyOn(window, 'print').mockImplementation(() => {});
    const canal = { postMessage: vi.fn() };
    (window as unknown as { webkit?: unknown }).webkit = { messageHandlers: { korvelImpression: canal } };
    const bouton = document.body.appendChild(document.createElement('button'));
    bouton.focus();
    const r = imprimerDocument(doc());
    expect(r).toEqual({ ok: true, message: MESSAGE_IMPRESSION });
    const cadre = document.querySelector('iframe')!;
    expect(cadre.contentDocument?.querySelector('h1')?.textContent).toBe('BON <B>& "DEVIS"');
    Object.defineProperty(cadre.contentWindow!, 'focus', { value: () => cadre.focus() });
    Object.defineProperty(cadre.contentWindow!, 'print', { value: imprimer });
    vi.advanceTimersByTime(179);
    expect(imprimer).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(imprimer).toHaveBeenCalledOnce();
    expect(canal.postMessage).toHaveBeenCalledWith({ orientation: 'landscape' });
    expect(fenetre).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(bouton);
    vi.advanceTimersByTime(3000);
    expect(document.querySelector('iframe')).toBeNull();
    expect(document.activeElement).toBe(bouton);
    delete (window as unknown as { webkit?: unknown }).webkit;
  });

  it('falls back to the window dialog when the frame cannot print or has no document', () => {
    const fenetre = vi.spyOn(window, 'print').mockImplementation(() => {});
    expect(imprimerPage('<p>x</p>', 'x')).toEqual({ ok: true, message: MESSAGE_IMPRESSION });
    Object.defineProperty(document.querySelector('iframe')!.contentWindow!, 'focus', { value: () => {} });
    Object.defineProperty(document.querySelector('iframe')!.contentWindow!, 'print', {
      value: () => {
        throw new Error('refusé');
      },
    });
    vi.advanceTimersByTime(180);
    expect(fenetre).toHaveBeenCalledOnce();

    vi.spyOn(HTMLIFrameElement.prototype, 'contentDocument', 'get').mockReturnValue(null);
    expect(imprimerPage('<p>x</p>', 'x')).toEqual({ ok: true, message: MESSAGE_FENETRE_IMPRESSION });
    expect(fenetre).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(5000);
    expect(document.querySelector('iframe')).toBeNull();
  });
});
