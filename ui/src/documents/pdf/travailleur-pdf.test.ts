// @vitest-environment node
// The worker round trip with a stand-in worker, and each way back to the page.
import { describe, expect, it, vi } from 'vitest';
import type { DocumentAssemble } from '../document';
import type { DemandeRendu, ReponseRendu } from './rendu-pdf';
import { renduParTravailleur, type Travailleur } from './travailleur-pdf';

const doc = (titre: string) =>
  ({ titre, dateDocument: '01/12/2026', structure: {}, entetes: [], lignes: [], signable: false }) as unknown as DocumentAssemble;

/** A worker whose answers the test gives; `recu` holds what it was sent. */
class FauxTravailleur implements Travailleur {
  recu: DemandeRendu[] = [];
  termine = false;
  refuser = false;
  private ecouteurs: Record<string, ((e: any) => void)[]> = {};
  postMessage(m: DemandeRendu) {
    if (this.refuser) throw new DOMException('could not be cloned', 'DataCloneError');
    this.recu.push(m);
  }
  addEventListener(type: string, f: (e: any) => void) {
    (this.ecouteurs[type] ??= []).push(f);
  }
  terminate() {
    this.termine = true;
  }
  repondre(r: ReponseRendu) {
    this.ecouteurs.message?.forEach((f) => f({ data: r }));
  }
  echouer() {
    this.ecouteurs.error?.forEach((f) => f(new Event('error')));
  }
}

const surPlace = () => vi.fn(async (d: DocumentAssemble) => `page:${d.titre}`);

describe('PDF rendering in a worker', () => {
  it('matches answers to requests by id, whatever their order, without touching the page', async () => {
    const t = new FauxTravailleur();
    const page = surPlace();
    const creer = vi.fn(() => t);
    const rendre = renduParTravailleur(creer, page);
    const a = rendre(doc('a'));
    const b = rendre(doc('b'));
    expect(t.recu.map((m) => m.doc.titre)).toEqual(['a', 'b']);
    const [ida, idb] = t.recu.map((m) => m.id);
    t.repondre({ id: idb, ok: true, base64: 'B' });
    t.repondre({ id: ida, ok: true, base64: 'A' });
    t.repondre({ id: ida, ok: true, base64: 'déjà servie' });
    expect(await Promise.all([a, b])).toEqual(['A', 'B']);
    expect(creer).toHaveBeenCalledOnce();
    expect(page).not.toHaveBeenCalled();
  });

  it.each([
    ['no Worker in this place', () => null],
    ['the constructor throws', () => { throw new DOMException('refused', 'SecurityError'); }],
  ])('renders on the page when %s, and does not try again', async (_cas, creer) => {
    const fabrique = vi.fn(creer);
    const rendre = renduParTravailleur(fabrique, surPlace());
    expect(await rendre(doc('a'))).toBe('page:a');
    expect(await rendre(doc('b'))).toBe('page:b');
    expect(fabrique).toHaveBeenCalledOnce();
  });

  it('hands what a worker that failed to load was holding to the page, and leaves it for the session', async () => {
    const t = new FauxTravailleur();
    const creer = vi.fn(() => t);
    const page = surPlace();
    const rendre = renduParTravailleur(creer, page);
    const a = rendre(doc('a'));
    const b = rendre(doc('b'));
    t.echouer();
    expect(await Promise.all([a, b])).toEqual(['page:a', 'page:b']);
    expect(t.termine).toBe(true);
    expect(await rendre(doc('c'))).toBe('page:c');
    expect(creer).toHaveBeenCalledOnce();
    expect(t.recu).toHaveLength(2);
  });

  it('retries a document the worker failed on the page, giving the page error when it fails there too', async () => {
    const t = new FauxTravailleur();
    const page = vi.fn(async (d: DocumentAssemble) => {
      if (d.titre === 'cassé') throw new Error('table mal formée');
      return `page:${d.titre}`;
    });
    const rendre = renduParTravailleur(() => t, page);
    const a = rendre(doc('a'));
    const casse = rendre(doc('cassé'));
    t.repondre({ id: t.recu[0].id, ok: false, message: 'chunk absent' });
    t.repondre({ id: t.recu[1].id, ok: false, message: 'table mal formée' });
    expect(await a).toBe('page:a');
    await expect(casse).rejects.toThrow('table mal formée');
    // The worker stays in use for the next document.
    const c = rendre(doc('c'));
    t.repondre({ id: t.recu[2].id, ok: true, base64: 'C' });
    expect(await c).toBe('C');
  });

  it('renders on the page a document that cannot be copied to the worker', async () => {
    const t = new FauxTravailleur();
    const rendre = renduParTravailleur(() => t, surPlace());
    t.refuser = true;
    expect(await rendre(doc('a'))).toBe('page:a');
    t.refuser = false;
    const b = rendre(doc('b'));
    t.repondre({ id: t.recu[0].id, ok: true, base64: 'B' });
    expect(await b).toBe('B');
  });
});
