// React access to the one controller and its store.
import { createContext, useContext, useSyncExternalStore, type ReactNode } from 'react';
import type { Controleur } from './controleur';
import type { EtatApplication } from './etat';

const ContexteControleur = createContext<Controleur | null>(null);

export function FournisseurControleur({ controleur, children }: { controleur: Controleur; children: ReactNode }) {
  return <ContexteControleur.Provider value={controleur}>{children}</ContexteControleur.Provider>;
}

export function useControleur(): Controleur {
  const c = useContext(ContexteControleur);
  if (!c) throw new Error('FournisseurControleur manquant');
  return c;
}

/** The whole state; the application is small enough that screens re-render together. */
export function useEtat(): EtatApplication {
  const c = useControleur();
  return useSyncExternalStore(c.magasin.abonner, c.magasin.lire, c.magasin.lire);
}
