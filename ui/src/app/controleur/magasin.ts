// The one store of shared state: a plain object replaced on every change, with
// subscribers for useSyncExternalStore.
import { etatInitial, type EtatApplication } from './etat';

export class Magasin {
  private etat: EtatApplication;
  private readonly abonnes = new Set<() => void>();

  constructor(initial: EtatApplication = etatInitial()) {
    this.etat = initial;
  }

  lire = (): EtatApplication => this.etat;

  abonner = (f: () => void): (() => void) => {
    this.abonnes.add(f);
    return () => this.abonnes.delete(f);
  };

  modifier(changement: Partial<EtatApplication> | ((e: EtatApplication) => Partial<EtatApplication>)): void {
    const partiel = typeof changement === 'function' ? changement(this.etat) : changement;
    this.etat = { ...this.etat, ...partiel };
    for (const f of [...this.abonnes]) f();
  }
}
