// One pull-and-publish cycle of the principal while sharing is on: pull what
// the phones changed, write it into the store, take the accounts and
// invitations the server changed, then push the snapshot. Never two cycles at
// once. What was pulled but could not be stored is kept for the next cycle:
// the host has already forgotten it.
import type { ApplicateurMutations } from './mutations-tirees';
import type { ResultatTirage, StatutServeur } from './hote-lan';

export interface DependancesCycle {
  tirer: () => Promise<ResultatTirage>;
  applicateur: ApplicateurMutations;
  /** Puts each account into `comptes` as received, then reloads the controller's list. */
  enregistrerComptes: (comptes: unknown[]) => Promise<void>;
  /** Makes the list the controller's invitations and stores it under `invitations_equipe`. */
  enregistrerInvitations: (invitations: unknown[]) => Promise<void>;
  /** Refreshes the module counts after applied mutations. */
  recompter: () => void;
  /** The snapshot text (kept while nothing changed). */
  texteSnapshot: () => string | Promise<string>;
  envoyerSnapshot: (texte: string) => Promise<unknown>;
  statut: () => StatutServeur;
  majStatut: (statut: StatutServeur) => void;
}

export class CyclePartage {
  private enCours = false;
  private comptes: unknown[] | null = null;
  private invitations: unknown[] | null = null;

  constructor(private readonly deps: DependancesCycle) {}

  get occupe(): boolean {
    return this.enCours;
  }

  /** One cycle; false when it did not run (one already running, or sharing off) or failed. */
  async tirerEtAppliquer(): Promise<boolean> {
    if (this.enCours || !this.deps.statut().actif) return false;
    this.enCours = true;
    try {
      const d = this.deps;
      const tirage = await d.tirer();
      d.applicateur.recevoir(tirage.mutations);
      if (tirage.comptes_maj && tirage.comptes_maj.length > 0) this.comptes = tirage.comptes_maj;
      if (tirage.invitations_maj) this.invitations = tirage.invitations_maj;
      const statut = d.statut();
      d.majStatut({ ...statut, sessions: tirage.sessions ?? statut.sessions, revision: tirage.revision ?? statut.revision });

      const appliquees = await d.applicateur.appliquer();
      if (this.comptes) {
        await d.enregistrerComptes(this.comptes);
        this.comptes = null;
      }
      if (this.invitations) {
        await d.enregistrerInvitations(this.invitations);
        this.invitations = null;
      }
      if (appliquees > 0) d.recompter();
      await d.envoyerSnapshot(await d.texteSnapshot());
      return true;
    } catch {
      // The next cycle, two seconds later, tries again with what is kept.
      return false;
    } finally {
      this.enCours = false;
    }
  }
}
