// PDF rendering in a Web Worker, with the page's own rendering as the fallback
// wherever a worker cannot be started, fails to load or fails a document.
import type { DocumentAssemble } from '../document';
import type { DemandeRendu, ReponseRendu } from './rendu-pdf';

/** The part of a Worker used here, so tests can stand in for it. */
export interface Travailleur {
  postMessage(message: DemandeRendu): void;
  addEventListener(type: 'message', f: (e: MessageEvent<ReponseRendu>) => void): void;
  addEventListener(type: 'error' | 'messageerror', f: (e: Event) => void): void;
  terminate(): void;
}

interface Attente {
  doc: DocumentAssemble;
  ok: (base64: string) => void;
  ko: (e: unknown) => void;
}

/**
 * `creer` starts the worker (null or a throw: none here); `surPlace` renders
 * on the page. A worker that fails to load or dies is not tried again in the
 * session, and what it held is rendered on the page instead.
 */
export function renduParTravailleur(
  creer: () => Travailleur | null,
  surPlace: (doc: DocumentAssemble) => Promise<string>,
): (doc: DocumentAssemble) => Promise<string> {
  let travailleur: Travailleur | null = null;
  let horsService = false;
  let suivant = 0;
  const attentes = new Map<number, Attente>();

  const replier = (a: Attente) => surPlace(a.doc).then(a.ok, a.ko);

  const abandonner = () => {
    horsService = true;
    travailleur?.terminate();
    travailleur = null;
    const restants = [...attentes.values()];
    attentes.clear();
    restants.forEach(replier);
  };

  const demarrer = (): Travailleur | null => {
    if (travailleur || horsService) return travailleur;
    try {
      travailleur = creer();
    } catch {
      travailleur = null;
    }
    if (!travailleur) {
      horsService = true;
      return null;
    }
    travailleur.addEventListener('message', (e: MessageEvent<ReponseRendu>) => {
      const r = e.data;
      const a = attentes.get(r.id);
      if (!a) return;
      attentes.delete(r.id);
      // A failure in the worker (its engine chunk missing, say) gets one more
      // try on the page, which also gives the genuine error when there is one.
      if (r.ok) a.ok(r.base64);
      else void replier(a);
    });
    travailleur.addEventListener('error', abandonner);
    travailleur.addEventListener('messageerror', abandonner);
    return travailleur;
  };

  return (doc) => {
    const t = demarrer();
    if (!t) return surPlace(doc);
    return new Promise<string>((ok, ko) => {
      const id = ++suivant;
      attentes.set(id, { doc, ok, ko });
      try {
        t.postMessage({ id, doc });
      } catch {
        // Something in the document that cannot be copied to the worker.
        attentes.delete(id);
        void replier({ doc, ok, ko });
      }
    });
  };
}

/** The application's worker, bundled by Vite as its own file; null where there are no workers. */
export function creerTravailleurPdf(): Travailleur | null {
  if (typeof Worker === 'undefined') return null;
  return new Worker(new URL('./rendu-pdf.worker.ts', import.meta.url), { type: 'module', name: 'rendu-pdf' });
}
