// The state of a secondary device and what it does with the principal: start,
// sign-in, snapshot refresh, sending changes, the offline queue and its
// replay, and settling Wi-Fi conflicts. No DOM: the controller holds one
// instance, shows `etat` and runs `synchroniser` every 4 seconds.
import { fusionnerStructure, type Structure } from '../../core/structure';
import type { Fiche } from '../../core/types-base';
import { nouvelUuid } from '../../platform/aleatoire';
import { horodatageIso } from '../../platform/horloge';
import type { ClientLan, Json, ResultatMutation } from './client';
import type { SessionOuverte } from './connexion';
import {
  ajouterALaFile, appliquerRequetes, compterTables, ecrireFile, lireFile, nouvelleRequete, retirerOperationsFiche,
  superposerFile, type Changement, type RequeteMutation, type TablesSnapshot,
} from './file-attente';
import { lireJeton, oublierJeton } from './jeton';
import { conflitDe, rejouer, type ConflitWifi } from './rejeu';
import { aucuneTable, recevoirSnapshot, type TablesRecues } from './tables-recues';

export const MESSAGES_SECONDAIRE = {
  sessionInactive: 'Session Wi-Fi non active.',
  revoqueRafraichir: 'Votre session a été révoquée ou a expiré.',
  revoqueEnvoi: 'Session révoquée ou expirée par le Propriétaire.',
  revoqueRejeu: 'Session révoquée ou expirée.',
  horsLigne: 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.',
  conflit:
    'Cette fiche a été modifiée sur l’appareil principal pendant votre saisie\u00a0: choisissez les valeurs à garder.',
  refus: "Action refusée par l'appareil maître.",
  horsLigneConflit:
    "Hors ligne\u00a0: votre version n’a pas pu être envoyée à l’appareil maître. Le conflit reste à résoudre au retour du Wi-Fi.",
  deconnecte: "Vous avez été déconnecté de l'équipe.",
} as const;
const M = MESSAGES_SECONDAIRE;

export interface EtatSecondaire {
  jeton: string;
  /** The signed-in account as the principal shows it (no hashes). */
  compte: Json | null;
  structure: Structure | null;
  enLigne: boolean;
  /** The principal's records with the offline queue laid over them. */
  tables: TablesSnapshot;
  nbFiches: number;
  /** Mirror of the stored offline queue, oldest first. */
  file: readonly RequeteMutation[];
  /** Shown on the join screen after a session ends. */
  messageDepart: string;
}

export interface ResultatEnvoi {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: Fiche;
  message?: string;
  /** HTTP status of a refusal (403, 400…), for callers that tell refusals from failures. */
  statut?: number;
}

export interface DependancesSecondaire {
  client: ClientLan;
  /** Appends to the controller's pending conflicts (the dialog opens); false when they could not be kept. */
  ajouterConflits: (conflits: ConflitWifi[]) => Promise<boolean> | boolean | void;
  /** Hears every change of `etat`. */
  notifier?: (etat: Readonly<EtatSecondaire>) => void;
  maintenantIso?: () => string;
  uuid?: () => string;
}

const estFiche = (v: unknown): v is Fiche => typeof v === 'object' && v !== null && !Array.isArray(v);
const versionDe = (f: unknown): number => {
  const v = (f as { version_enregistrement?: unknown } | null)?.version_enregistrement;
  return typeof v === 'number' && Number.isInteger(v) && v > 0 ? v : 1;
};

export class SessionSecondaire {
  private e: EtatSecondaire;
  private rejeuEnCours: Promise<void> | null = null;
  private readonly ecouteurs = new Set<(etat: Readonly<EtatSecondaire>) => void>();
  private rafraichissementEnCours: Promise<void> | null = null;
  private rafraichirEncore = false;
  /** The principal's tables as last received, and their revision: the next refresh asks for what changed since. */
  private recues: TablesRecues = aucuneTable();
  /** The queue the shown tables were laid over. */
  private fileSuperposee: readonly RequeteMutation[] | null = null;
  private readonly maintenant: () => string;
  private readonly uuid: () => string;

  constructor(private readonly deps: DependancesSecondaire) {
    this.maintenant = deps.maintenantIso ?? (() => horodatageIso());
    this.uuid = deps.uuid ?? nouvelUuid;
    this.e = {
      jeton: '', compte: null, structure: null, enLigne: true, tables: superposerFile({}, []), nbFiches: 0,
      file: lireFile(), messageDepart: '',
    };
  }

  get etat(): Readonly<EtatSecondaire> {
    return this.e;
  }

  private modifier(partiel: Partial<EtatSecondaire>): void {
    this.e = { ...this.e, ...partiel };
    if (partiel.tables) this.e.nbFiches = compterTables(this.e.tables);
    this.deps.notifier?.(this.e);
    for (const ecouteur of [...this.ecouteurs]) ecouteur(this.e);
  }

  /** Hears every change of `etat` (the record source, the screens); returns the unsubscribe function. */
  abonner(ecouteur: (etat: Readonly<EtatSecondaire>) => void): () => void {
    this.ecouteurs.add(ecouteur);
    return () => void this.ecouteurs.delete(ecouteur);
  }

  private garderFile(file: RequeteMutation[]): void {
    ecrireFile(file);
    this.modifier({ file });
  }

  /** Start in secondary mode: resumes the tab's session when the principal still knows it. */
  async demarrer(): Promise<void> {
    const jeton = lireJeton();
    if (!jeton) return;
    const r = await this.deps.client.lireSnapshot(jeton);
    if (r.ok && !r.inchange && estFiche(r.compte)) {
      this.recues = recevoirSnapshot(aucuneTable(), r) ?? aucuneTable();
      this.modifier({
        jeton,
        compte: r.compte,
        structure: fusionnerStructure(r.structure),
        enLigne: true,
        tables: this.superposer(),
      });
      return;
    }
    oublierJeton();
    this.modifier({ messageDepart: r.ok ? '' : r.erreur });
  }

  /** A successful sign-in: the session opens and the records follow. */
  async ouvrir(session: SessionOuverte): Promise<void> {
    this.modifier({
      jeton: session.token,
      compte: session.compte,
      structure: fusionnerStructure(session.structure),
      messageDepart: '',
      enLigne: true,
    });
    await this.synchroniser();
  }

  /**
   * Reloads the principal's records. Calls made while one runs share a single
   * further load: a CSV import accepted line by line must not download the
   * whole snapshot once per line.
   */
  rafraichirSnapshot(): Promise<void> {
    if (this.rafraichissementEnCours) {
      this.rafraichirEncore = true;
      return this.rafraichissementEnCours;
    }
    const boucle = async () => {
      do {
        this.rafraichirEncore = false;
        await this.rafraichirUneFois();
      } while (this.rafraichirEncore);
    };
    this.rafraichissementEnCours = boucle().finally(() => {
      this.rafraichissementEnCours = null;
    });
    return this.rafraichissementEnCours;
  }

  private async rafraichirUneFois(): Promise<void> {
    const jeton = this.e.jeton;
    if (!jeton) return;
    const r = await this.deps.client.lireSnapshot(jeton, this.recues.revision ?? undefined);
    if (jeton !== this.e.jeton) return; // signed out meanwhile
    if (!r.ok && r.revoque) return this.oublierSession(r.erreur || M.revoqueRafraichir);
    if (!r.ok) return this.modifier({ enLigne: false });
    const partiel: Partial<EtatSecondaire> = {};
    if (!this.e.enLigne) partiel.enLigne = true;
    if (r.inchange) {
      // Nothing new on the principal; the queue may have moved meanwhile.
      if (this.e.file !== this.fileSuperposee) partiel.tables = this.superposer();
      if (Object.keys(partiel).length > 0) this.modifier(partiel);
      return;
    }
    partiel.enLigne = true;
    if (r.structure !== undefined) partiel.structure = fusionnerStructure(r.structure);
    if (estFiche(r.compte)) partiel.compte = r.compte;
    const recues = recevoirSnapshot(this.recues, r);
    if (recues === null) {
      // A difference from a revision these tables are not at: ask for the whole.
      this.recues = { ...this.recues, revision: null };
      this.rafraichirEncore = true;
    } else if (recues !== this.recues || this.e.file !== this.fileSuperposee) {
      this.recues = recues;
      partiel.tables = this.superposer();
    }
    this.modifier(partiel);
  }

  /** The received tables (already the five module tables) with the queue laid over them. */
  private superposer(): TablesSnapshot {
    this.fileSuperposee = this.e.file;
    return appliquerRequetes(this.recues.tables, this.e.file);
  }

  async envoyerMutation(change: Changement): Promise<ResultatEnvoi> {
    const jeton = this.e.jeton;
    if (!jeton) return { ok: false, message: M.sessionInactive };
    const requete = nouvelleRequete(change, this.maintenant(), this.uuid);
    const r = await this.deps.client.posterMutation(jeton, requete, false);
    if (r.issue === 'revoque') {
      const message = r.erreur || M.revoqueEnvoi;
      this.oublierSession(message);
      return { ok: false, message };
    }
    if (r.issue === 'horsLigne') {
      const file = ajouterALaFile(this.e.file, requete);
      ecrireFile(file);
      this.modifier({ enLigne: false, file, tables: appliquerRequetes(this.e.tables, [requete]) });
      return { ok: true, horsLigne: true, record: requete.record, message: M.horsLigne };
    }
    const conflit = conflitDe(requete, r);
    if (conflit) {
      await this.deps.ajouterConflits([conflit]);
      return { ok: false, conflit: true, message: M.conflit };
    }
    if (r.issue === 'accepte') {
      const record = estFiche(r.reponse.record) ? r.reponse.record : requete.record;
      // The record as the principal stored it shows at once; the rest follows with the refresh.
      const appliquee = requete.type === 'delete' ? requete : record ? { ...requete, record } : null;
      this.modifier(appliquee ? { enLigne: true, tables: appliquerRequetes(this.e.tables, [appliquee]) } : { enLigne: true });
      void this.rafraichirSnapshot();
      return { ok: true, record };
    }
    // A 409 without the principal's record cannot be settled: a refusal like the others.
    return { ok: false, message: r.erreur || M.refus, statut: r.statut };
  }

  /** Sends the queue; one replay at a time (a second call waits for the running one). */
  rejouerFile(): Promise<void> {
    if (!this.rejeuEnCours) {
      this.rejeuEnCours = this.rejouerUneFois().finally(() => {
        this.rejeuEnCours = null;
      });
    }
    return this.rejeuEnCours;
  }

  private async rejouerUneFois(): Promise<void> {
    const jeton = this.e.jeton;
    const file = this.e.file;
    if (!jeton || file.length === 0) return;
    const bilan = await rejouer(file, (req) => this.deps.client.posterMutation(jeton, req, false));
    // A change that met a conflict leaves the queue only once the conflict is kept.
    const gardes = bilan.conflits.length === 0 || (await this.deps.ajouterConflits(bilan.conflits)) !== false;
    // Changes queued while the replay ran stay after what it left.
    const envoyees = new Set(file.map((r) => r.op_uuid));
    const reste = [...(gardes ? [] : bilan.enConflit), ...bilan.reste, ...this.e.file.filter((r) => !envoyees.has(r.op_uuid))];
    this.garderFile(reste);
    if (bilan.arret?.cause === 'revoque') return this.oublierSession(bilan.arret.erreur || M.revoqueRejeu);
    if (bilan.arret?.cause === 'horsLigne') return this.modifier({ enLigne: false });
    await this.rafraichirSnapshot();
  }

  /** The 4-second tick and the banner's "Synchroniser": the queue first, else a refresh. */
  async synchroniser(): Promise<void> {
    if (!this.e.jeton || !this.e.compte) return;
    if (this.e.file.length > 0) await this.rejouerFile();
    else await this.rafraichirSnapshot();
  }

  /** The principal refused the session already: forget it here only. The queue stays for the next sign-in. */
  oublierSession(message: string): void {
    oublierJeton();
    this.recues = aucuneTable();
    this.modifier({ jeton: '', compte: null, tables: superposerFile({}, []), messageDepart: message });
  }

  /** Logout button or idle time: tell the principal, then forget. */
  async fermerSession(message: string = M.deconnecte): Promise<void> {
    const jeton = this.e.jeton;
    if (jeton) await this.deps.client.deconnecterEquipe(jeton);
    this.oublierSession(message);
  }

  /**
   * The "wifi" branch of the conflict dialog. A settled record (`fiche`) is
   * sent forced above the principal's version and the answer looked at:
   * without one (network) the conflict and the queued operations stay, so
   * nothing of the user's is lost; a success or a refusal for good settles
   * it. Null keeps the principal's version and sends nothing. `ok` tells the
   * dialog to drop the conflict; a success carries no message (the dialog's
   * side words it), a refusal its own.
   */
  async resoudreConflitWifi(conflit: ConflitWifi, fiche: Fiche | null): Promise<{ ok: boolean; message: string }> {
    const jeton = this.e.jeton;
    let message = '';
    if (fiche) {
      if (!jeton) return { ok: false, message: M.sessionInactive };
      const requete: RequeteMutation = {
        op_uuid: this.uuid(),
        type: 'upsert',
        table: conflit.table,
        record: fiche,
        base_version: versionDe(conflit.distant),
        cree_le: this.maintenant(),
      };
      const r: ResultatMutation = await this.deps.client.posterMutation(jeton, requete, true);
      if (r.issue === 'horsLigne') {
        this.modifier({ enLigne: false });
        return { ok: false, message: M.horsLigneConflit };
      }
      if (r.issue === 'revoque') {
        this.oublierSession(r.erreur);
        return { ok: false, message: r.erreur };
      }
      if (r.issue !== 'accepte') message = r.erreur;
    }
    this.garderFile(retirerOperationsFiche(this.e.file, conflit.table, conflit.id));
    await this.rafraichirSnapshot();
    return { ok: true, message };
  }
}
