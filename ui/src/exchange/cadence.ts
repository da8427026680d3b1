// Long work on the interface thread (backups, packages of 20 000 records) runs
// in slices of a few milliseconds and hands the page back between them, so the
// window keeps painting its progress and answering the keyboard.

export { cederLaMain } from '../platform/ceder';
import { cederLaMain } from '../platform/ceder';

export class Cadence {
  private debut = performance.now();

  constructor(private readonly budgetMs = 12) {}

  /** The current slice has used its time. */
  get epuisee(): boolean {
    return performance.now() - this.debut >= this.budgetMs;
  }

  async ceder(): Promise<void> {
    await cederLaMain();
    this.debut = performance.now();
  }

  /** Yields only when the current slice has used its time. */
  async siBesoin(): Promise<void> {
    if (this.epuisee) await this.ceder();
  }
}

/** Where a long operation stands, for the progress shown to the user. */
export interface Progression {
  etape: string;
  /** 0…1 when the share done is known. */
  fraction?: number;
}

export type SignalProgression = (p: Progression) => void;
