// One pull-and-publish cycle of the principal while sharing is on: pull what
// the phones changed, write it into the store, tell the host what is stored
// (it forgets only that), take the accounts and invitations the server
// changed, then push the snapshot when it changed. Never two cycles at once.
import type { ApplicateurMutations } from './mutations-tirees';
import type { ResultatTirage, StatutServeur } from './hote-lan';

export interface DependancesCycle {
  tirer: () => Promise<ResultatTirage>;
  /** Tells the host these mutations are stored; it forgets them. */
  acquitter: (ops: string[]) => Promise<unknown>;
  applicateur: ApplicateurMutations;
  /** Puts each account into `comptes` as received, then reloads the controller's list. */
  enregistrerComptes: (comptes: unknown[]) => Promise<void>;
  /** Makes the list the controller's invitations and stores it under `invitations_equipe`. */
  enregistrerInvitations: (invitations: unknown[]) => Promise<void>;
  /** Refreshes the module counts after applied mutations. */
  recompter: () => void;
  /** The snapshot text (kept while nothing changed). */
  texteSnapshot: () => string | Promise<string>;
  envoyerSnapshot: (texte: string) => Promise<{ ok: boolean }>;
  statut: () => StatutServeur;
  majStatut: (statut: StatutServeur) => void;
}

export class CyclePartage {
  /** The server was started with this text (null: with one unknown here, the next text goes in any case). */
  envoye(texte: string | null): void {
    this.dernierEnvoi = texte;
  }

  private enCours = false;
  private comptes: unknown[] | null = null;
  private invitations: unknown[] | null = null;
  /** The last snapshot text the host took: the same text is not sent again. */
  private dernierEnvoi: string | null = null;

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

      let echec: unknown = null;
      const appliquees = await d.applicateur.appliquer().catch((e: unknown) => {
        echec = e ?? new Error('Écriture impossible');
        return 0;
      });
      // What is stored is acknowledged even when a later write failed.
      const ops = d.applicateur.aAcquitterListe;
      if (ops.length > 0) {
        await d.acquitter(ops);
        d.applicateur.acquittees(ops);
      }
      if (echec) throw echec;
      if (this.comptes) {
        await d.enregistrerComptes(this.comptes);
        this.comptes = null;
      }
      if (this.invitations) {
        await d.enregistrerInvitations(this.invitations);
        this.invitations = null;
      }
      if (appliquees > 0) d.recompter();
      const texte = await d.texteSnapshot();
      if (texte !== this.dernierEnvoi) {
        this.dernierEnvoi = null;
        const r = await d.envoyerSnapshot(texte);
        if (r.ok) this.dernierEnvoi = texte;
      }
      return true;
    } catch {
      // The next cycle, two seconds later, tries again with what is kept.
      return false;
    } finally {
      this.enCours = false;
    }
  }
}
