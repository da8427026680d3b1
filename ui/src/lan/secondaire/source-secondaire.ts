// The record source of a secondary device: the screens read the principal's
// snapshot with the offline queue laid over it, and every write becomes one
// mutation sent to the principal (or queued when it cannot be reached).
import { MODULES, estTableModule } from '../../core/modules/liste-modules';
import { separer, type Listes } from '../../core/source/listes';
import type {
  Comptages,
  OptionsEcriture,
  ResultatComptage,
  ResultatEcriture,
  ResultatLecture,
  ResultatSuppression,
  SourceFiches,
} from '../../core/source/source';
import type { Fiche, FicheEntree } from '../../core/types-base';
import { nouvelUuid } from '../../platform/aleatoire';
import { horodatageIso } from '../../platform/horloge';
import type { Changement } from './file-attente';
import type { EtatSecondaire, ResultatEnvoi, SessionSecondaire } from './session-secondaire';

export const MESSAGE_FORMATION_SECONDAIRE =
  'Le mode formation s’utilise sur l’appareil maître\u00a0: rien n’est envoyé depuis ce téléphone.';

const inconnue = (table: string) => `Table de module inconnue\u00a0: ${table}`;

/** A write's answer; `conflit`: the principal's record changed meanwhile and the change waits in the conflict dialog. */
export type ResultatEcritureSecondaire = ResultatEcriture & { conflit?: true };

/** What the session of a secondary device offers the source; tests hand a fake. */
export type SessionPourSource = Pick<SessionSecondaire, 'etat' | 'envoyerMutation'> & {
  abonner(ecouteur: (etat: Readonly<EtatSecondaire>) => void): () => void;
};

/** Cheap fingerprint of a list: a new snapshot of unchanged records keeps the lists (and the screens) as they were. */
function empreinte(fiches: readonly Fiche[]): string {
  let s = String(fiches.length);
  for (const f of fiches)
    s += `|${f.id}:${String(f.version_enregistrement ?? '')}:${String(f.modifie_le ?? '')}:${String(f.op_uuid ?? '')}`;
  return s;
}

interface Tenue {
  /** The session's array these lists were made from. */
  brute: readonly Fiche[];
  empreinte: string;
  listes: Listes;
}

export class SourceSecondaire implements SourceFiches {
  private readonly tenues = new Map<string, Tenue>();
  private readonly ecouteurs = new Set<(table: string) => void>();
  /** The table a write here is changing: its writer knows already. */
  private ecriture: string | null = null;

  constructor(
    private readonly session: SessionPourSource,
    private readonly maintenant: () => string = () => horodatageIso(),
    private readonly uuid: () => string = nouvelUuid,
  ) {
    session.abonner((etat) => this.suivre(etat));
  }

  /** Brings the kept lists up to the session's tables; listeners hear of the tables that really changed. */
  private suivre(etat: Readonly<EtatSecondaire>): void {
    const changees: string[] = [];
    for (const m of MODULES) {
      const avant = this.tenues.get(m.table);
      const brute = etat.tables[m.table] ?? [];
      if (avant?.brute === brute) continue;
      const e = empreinte(brute);
      if (avant && avant.empreinte === e) {
        this.tenues.set(m.table, { ...avant, brute });
        continue;
      }
      this.tenues.set(m.table, { brute, empreinte: e, listes: separer(brute) });
      if (avant) changees.push(m.table);
    }
    for (const table of changees) {
      if (table === this.ecriture) continue;
      for (const ecouteur of [...this.ecouteurs]) ecouteur(table);
    }
  }

  private listes(table: string): Listes {
    const brute = this.session.etat.tables[table] ?? [];
    const t = this.tenues.get(table);
    if (t && t.brute === brute) return t.listes;
    const listes = separer(brute);
    this.tenues.set(table, { brute, empreinte: empreinte(brute), listes });
    return listes;
  }

  async lire(table: string, formation: boolean): Promise<ResultatLecture> {
    if (!estTableModule(table)) return { ok: false, message: inconnue(table) };
    const l = this.listes(table);
    return { ok: true, fiches: formation ? l.formation : l.reelles };
  }

  /** The session's answer as the module screen and the CSV import read it. */
  private suite(r: ResultatEnvoi, envoyee: Fiche): ResultatEcriture {
    if (r.ok) {
      return { ok: true, fiche: r.record ?? envoyee, ...(r.message ? { message: r.message } : {}) };
    }
    // A conflict is kept for the dialog: the form that made it gives way.
    if (r.conflit) {
      const conflit: ResultatEcritureSecondaire = { ok: false, message: r.message || '', conflit: true };
      return conflit;
    }
    // 403 and 400: this record is declined and dropped (an import goes on); the rest stops the caller.
    const refus = r.statut !== undefined && r.statut >= 400 && r.statut < 500 && r.statut !== 401 && r.statut !== 409;
    return { ok: false, message: r.message || "Action refusée par l'appareil maître.", ...(refus ? { refus: true } : {}) };
  }

  private async envoyer(table: string, change: Changement): Promise<ResultatEnvoi> {
    this.ecriture = table;
    try {
      return await this.session.envoyerMutation(change);
    } finally {
      this.ecriture = null;
    }
  }

  async ecrire(table: string, fiche: FicheEntree, options: OptionsEcriture): Promise<ResultatEcriture> {
    if (!estTableModule(table)) return { ok: false, message: `Enregistrement non appliqué\u00a0: ${inconnue(table)}` };
    if (options.formation) return { ok: false, message: MESSAGE_FORMATION_SECONDAIRE };
    const maintenant = this.maintenant();
    const id = fiche.id === undefined || fiche.id === null || fiche.id === '' ? this.uuid() : String(fiche.id);
    const l = this.listes(table);
    const stockee = l.reelles.find((f) => f.id === id);
    // A fresh op_uuid for every change: the one the record carries names its
    // last stored change, and the principal would take a resend of it as done.
    const record: Fiche = {
      ...stockee,
      ...fiche,
      id,
      op_uuid: this.uuid(),
      version_enregistrement: Number(stockee?.version_enregistrement) || 1,
      cree_le: stockee?.cree_le || maintenant,
      modifie_le: maintenant,
      est_exemple: typeof fiche.est_exemple === 'boolean' ? fiche.est_exemple : stockee?.est_exemple === true,
      est_formation: false,
    };
    const base = options.versionBase ?? (stockee ? Number(stockee.version_enregistrement) || undefined : undefined);
    // The record as the edit found it, when the list still holds that version:
    // should the principal answer with a conflict, what each side changed is known.
    const candidat = options.ficheDepart?.id === id ? options.ficheDepart : stockee;
    const depart =
      candidat && base !== undefined && (Number(candidat.version_enregistrement) || 1) === base ? candidat : undefined;
    const r = await this.envoyer(table, {
      type: 'upsert',
      table,
      record,
      ...(base !== undefined ? { base_version: base } : {}),
      ...(depart ? { base: depart } : {}),
    });
    return this.suite(r, record);
  }

  // The principal journals in the session's name: the screen's user adds nothing here.
  async supprimer(table: string, ids: readonly string[], _options?: { utilisateur: string }): Promise<ResultatSuppression> {
    if (!estTableModule(table)) return { ok: false, message: `Suppression non appliquée\u00a0: ${inconnue(table)}` };
    let nombre = 0;
    let horsLigne = '';
    for (const id of ids) {
      const r = await this.envoyer(table, { type: 'delete', table, id: String(id) });
      if (!r.ok) {
        // The screen keeps its list on a failure: tell it of the deletions already made.
        if (nombre > 0) for (const ecouteur of [...this.ecouteurs]) ecouteur(table);
        const deja = nombre > 0 ? ` (${nombre} élément(s) supprimé(s) avant ce refus)` : '';
        return { ok: false, message: `${r.message || "Action refusée par l'appareil maître."}${deja}` };
      }
      if (r.horsLigne && r.message) horsLigne = r.message;
      nombre++;
    }
    return { ok: true, nombre, ...(horsLigne ? { message: horsLigne } : {}) };
  }

  async compter(): Promise<ResultatComptage> {
    const comptages: Comptages = Object.fromEntries(MODULES.map((m) => [m.id, this.listes(m.table).reelles.length]));
    return { ok: true, comptages };
  }

  abonner(ecouteur: (table: string) => void): () => void {
    this.ecouteurs.add(ecouteur);
    return () => void this.ecouteurs.delete(ecouteur);
  }
}
