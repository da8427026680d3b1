// Runs one PBKDF2 + AES-GCM request in a module worker, and on the page when
// the worker cannot run it (no Worker, or no Web Crypto inside one): same
// bytes either way, only the page's responsiveness differs.
import { executerAes, type DemandeAes, type MessageTravailleurAes } from './primitives-aes';

type CreerTravailleur = () => Worker;

const creerParDefaut: CreerTravailleur = () =>
  new Worker(new URL('./chiffrement.worker.ts', import.meta.url), { type: 'module', name: 'chiffrement-sauvegarde' });

/** A Web Crypto failure as the worker reported it: same name, so a caller can tell them apart. */
function erreurRecue(message: string, nom: string): Error {
  const e = new Error(message);
  e.name = nom;
  return e;
}

/** The worker's answer, or undefined when it could not do the work. */
function dansTravailleur(demande: DemandeAes, creer: CreerTravailleur, cleDerivee?: () => void): Promise<Uint8Array | undefined> {
  let travailleur: Worker;
  try {
    travailleur = creer();
  } catch {
    return Promise.resolve(undefined);
  }
  return new Promise<Uint8Array | undefined>((ok, ko) => {
    const fin = () => travailleur.terminate();
    travailleur.onmessage = (e: MessageEvent<MessageTravailleurAes>) => {
      const m = e.data;
      if (m.type === 'cle') return cleDerivee?.();
      fin();
      if (m.type === 'fin') ok(m.resultat);
      else if (m.type === 'echec') ko(erreurRecue(m.message, m.nom));
      else ok(undefined);
    };
    // The script did not load or the worker died: the page does the work.
    travailleur.onerror = (e) => {
      e.preventDefault?.();
      fin();
      ok(undefined);
    };
    // Copied, not transferred: the page still holds the bytes if it must do the work itself.
    travailleur.postMessage(demande);
  });
}

export async function executerAesHorsFil(
  demande: DemandeAes,
  { cleDerivee, creer = creerParDefaut }: { cleDerivee?: () => void; creer?: CreerTravailleur } = {},
): Promise<Uint8Array> {
  if (typeof Worker !== 'undefined' || creer !== creerParDefaut) {
    const resultat = await dansTravailleur(demande, creer, cleDerivee);
    if (resultat) return resultat;
  }
  return executerAes(demande, cleDerivee);
}
