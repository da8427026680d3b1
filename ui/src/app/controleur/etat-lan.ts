// The principal's LAN sharing as the controller runs it: the switch with its
// journal entries and messages, the two-second pull-and-publish cycle, the
// pushes after local and team changes, and device revocation. Only on the
// principal device inside the desktop application: a plain browser has no
// server to drive, and a secondary device never runs any of this.
import { TABLES_MODULES } from '../../core/modules/liste-modules';
import { texteErreur } from '../../core/source/source';
import type { ActionJournal } from '../../core/journal';
import type { Fiche, Tombstone } from '../../core/types-base';
import { CLE_INVITATIONS } from '../../access/equipe/invitations';
import { hotePresent } from '../../platform/hote';
import {
  PORT_LAN,
  arreterPartage,
  demarrerPartage,
  envoyerSnapshot,
  lireEtatPartage,
  revoquerAppareil,
  acquitterMutations,
  statutParDefaut,
  tirerMutations,
  type StatutServeur,
} from '../../lan/principal/hote-lan';
import type { SessionLan } from '../../core/session-lan';
import { CacheSnapshot } from '../../lan/principal/snapshot';
import { ApplicateurMutations } from '../../lan/principal/mutations-tirees';
import { CyclePartage } from '../../lan/principal/cycle-partage';
import { APPLICATION } from '../../core/application';
import { oublierOperationsDistantes } from '../../core/fiches';
import type { Controleur } from './controleur';
import type { Structure } from '../../core/structure';

export const INTERVALLE_CYCLE_MS = 2000;

export const MESSAGES_LAN = {
  sansHote:
    "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.",
  arrete: 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.',
  actif: (url: string) =>
    `Partage Wi-Fi local actif sur ${url}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
  echecBascule: (message: string) => `Impossible de basculer le serveur Wi-Fi local : ${message}`,
  revoque: (appareil: string) => `Appareil « ${appareil} » déconnecté et révoqué immédiatement.`,
  echecRevocation: (message: string) => `Impossible de révoquer cet appareil\u00a0: ${message}`,
} as const;

/** How a device is named in the journal and the messages. */
export const nomAppareil = (s: Pick<SessionLan, 'identifiant' | 'device_label'>): string =>
  `${s.identifiant} (${s.device_label})`;

const estObjetAvecId = (v: unknown): v is { id: string } =>
  typeof v === 'object' && v !== null && !Array.isArray(v) && typeof (v as { id?: unknown }).id === 'string';

/** Same sessions as shown: the store (and the whole page) changes only when the card would. */
const memesSessions = (a: readonly unknown[], b: readonly unknown[]): boolean => JSON.stringify(a) === JSON.stringify(b);

class PartageLan {
  readonly cache = new CacheSnapshot();
  readonly applicateur: ApplicateurMutations;
  readonly cycle: CyclePartage;
  private minuterie: ReturnType<typeof setInterval> | null = null;
  /** A change came in while a cycle ran: one more follows it at once. */
  private relancer = false;
  private enCours: Promise<void> | null = null;
  /** The live status; the store gets it when something shown changes. */
  private revision = 0;
  /** Tokens revoked here: a pull answered before the revocation must not bring them back. */
  private readonly revoques = new Set<string>();
  /** Settings and tombstones as stored, read again only after a change. */
  private structure: Structure | null = null;
  private tombstones: readonly Tombstone[] = [];
  private stockPerime = true;
  private listesVues: readonly (readonly Fiche[])[] = [];
  basculeEnCours = false;

  constructor(private readonly c: Controleur) {
    const source = c.source;
    // Written through the record source so its kept lists (and the next
    // snapshot) follow at once; open lists and counts hear of each run.
    this.applicateur = new ApplicateurMutations({
      enregistrer: async (table, fiche, utilisateur, annoncer, op) => {
        const r = await source.ecrire(table, fiche, { utilisateur, formation: false, annoncer, operationDistante: op });
        if (!r.ok) throw new Error(r.message);
      },
      supprimer: async (table, ids, utilisateur, annoncer, op) => {
        const r = await source.supprimer(table, ids, { utilisateur, annoncer, operationDistante: op });
        if (!r.ok) throw new Error(r.message);
      },
    });
    this.cycle = new CyclePartage({
      tirer: tirerMutations,
      acquitter: acquitterMutations,
      applicateur: this.applicateur,
      enregistrerComptes: (comptes) => this.enregistrerComptes(comptes),
      enregistrerInvitations: (invitations) => this.enregistrerInvitations(invitations),
      recompter: () => void c.recompter(),
      texteSnapshot: () => this.texte(),
      envoyerSnapshot,
      statut: () => this.statut(),
      majStatut: (s) => this.majStatut(s),
    });
    source.abonner(() => {
      this.stockPerime = true;
    });
  }

  statut(): StatutServeur {
    return { ...(this.c.etat.serveurLan as StatutServeur), revision: this.revision };
  }

  /** Keeps the status; the store changes only when the card would show something else. */
  majStatut(s: StatutServeur): void {
    this.revision = s.revision;
    const sessions = s.sessions.filter((x) => !this.revoques.has(x.token));
    const actuel = this.c.etat.serveurLan;
    if (
      actuel.actif === s.actif &&
      actuel.url_base === s.url_base &&
      actuel.ip === s.ip &&
      actuel.port === s.port &&
      memesSessions(actuel.sessions, sessions)
    )
      return;
    this.c.magasin.modifier({ serveurLan: { ...s, sessions } });
  }

  /** A cycle now, or right after the one under way. */
  demander(): void {
    if (this.enCours) {
      this.relancer = true;
      return;
    }
    void this.tourner();
  }

  /** A timer tick: nothing when a cycle runs already. */
  private tic(): void {
    if (!this.enCours) void this.tourner();
  }

  private tourner(): Promise<void> {
    const travail = (async () => {
      do {
        this.relancer = false;
        await this.cycle.tirerEtAppliquer();
      } while (this.relancer && this.statut().actif);
    })().finally(() => {
      if (this.enCours === travail) this.enCours = null;
    });
    this.enCours = travail;
    return travail;
  }

  /** One cycle, waiting for the one under way first; false when it did not run or failed. */
  async tirerEtAppliquer(): Promise<boolean> {
    while (this.enCours) await this.enCours;
    let ok = false;
    const travail = (async () => {
      ok = await this.cycle.tirerEtAppliquer();
    })().finally(() => {
      if (this.enCours === travail) this.enCours = null;
    });
    this.enCours = travail;
    await travail;
    return ok;
  }

  lancerMinuterie(): void {
    if (this.minuterie === null) this.minuterie = setInterval(() => this.tic(), INTERVALLE_CYCLE_MS);
  }

  arreterMinuterie(): void {
    if (this.minuterie !== null) clearInterval(this.minuterie);
    this.minuterie = null;
  }

  oublierRevocation(token: string): void {
    this.revoques.add(token);
    if (this.revoques.size > 500) this.revoques.delete(this.revoques.values().next().value as string);
  }

  /** The snapshot's text from the lists the page keeps; the store is read only for what changed. */
  async texte(): Promise<string> {
    const tables: Record<string, readonly Fiche[]> = {};
    for (const t of TABLES_MODULES) {
      const r = await this.c.source.lire(t, false);
      // A snapshot without one of its tables would tell the phones its records are gone.
      if (!r.ok) throw new Error(r.message);
      tables[t] = r.fiches;
    }
    const listes = TABLES_MODULES.map((t) => tables[t]);
    if (listes.some((l, i) => l !== this.listesVues[i])) this.stockPerime = true;
    if (this.stockPerime || !this.structure) {
      this.stockPerime = false;
      const base = this.c.base;
      try {
        this.structure = await base.lireStructure();
        this.tombstones = await base.lireTombstones();
      } catch (e) {
        this.stockPerime = true;
        throw e;
      }
      this.listesVues = listes;
    }
    const e = this.c.etat;
    return this.cache.texte({
      application: APPLICATION,
      structure: this.structure,
      comptes: e.comptes,
      invitations: e.invitations,
      tables,
      tombstones: this.tombstones,
    });
  }

  /** Something outside the record lists changed (settings, team): read it again before the next push. */
  perime(): void {
    this.stockPerime = true;
  }

  private async enregistrerComptes(comptes: unknown[]): Promise<void> {
    const base = this.c.base;
    const valides = comptes.filter(estObjetAvecId);
    if (valides.length > 0) await base.comptes.bulkPut(valides as never[]);
    const tous = await base.comptes.toArray();
    const courant = this.c.etat.compte;
    this.c.magasin.modifier({ comptes: tous, compte: courant ? (tous.find((x) => x.id === courant.id) ?? courant) : courant });
  }

  private async enregistrerInvitations(invitations: unknown[]): Promise<void> {
    await this.c.base.meta.put({ cle: CLE_INVITATIONS, valeur: invitations });
    this.c.magasin.modifier({ invitations });
  }
}

const partages = new WeakMap<Controleur, PartageLan>();

function partage(c: Controleur): PartageLan {
  let p = partages.get(c);
  if (!p) partages.set(c, (p = new PartageLan(c)));
  return p;
}

/** Sharing can run here: the principal device, inside the desktop application. */
const lanPossible = (c: Controleur): boolean => hotePresent() && !c.etat.secondaire;

function dire(c: Controleur, texte: string, erreur = false): void {
  c.magasin.modifier({ messageEquipe: { texte, erreur } });
}

/** A journal entry that cannot be written does not undo what was done. */
async function journaliser(c: Controleur, action: ActionJournal, cible: string, details: string): Promise<void> {
  try {
    await c.base.journaliser(c.utilisateur, action, cible, details);
  } catch {
    /* the change stands; the journal screen shows what was written */
  }
}

/** At start-up: the server's status (stopped after a restart of the application). */
export async function demarrerLan(c: Controleur): Promise<void> {
  if (!lanPossible(c)) return;
  const statut = await lireEtatPartage();
  const p = partage(c);
  p.majStatut(statut);
  // The page was reloaded while the server ran: its cycle starts again.
  if (statut.actif) p.lancerMinuterie();
}

/** The card's switch: starts or stops sharing, journals it, and says so on the team screen's line. */
export async function basculerPartage(c: Controleur): Promise<void> {
  if (!hotePresent()) return dire(c, MESSAGES_LAN.sansHote);
  if (c.etat.secondaire) return;
  const p = partage(c);
  if (p.basculeEnCours) return;
  p.basculeEnCours = true;
  try {
    if (c.etat.serveurLan.actif) await arreter(c, p);
    else await demarrer(c, p);
  } catch (e) {
    // The status stays as it was.
    dire(c, MESSAGES_LAN.echecBascule(texteErreur(e)), true);
  } finally {
    p.basculeEnCours = false;
  }
}

/** How long the store remembers a pulled change as written: the host is told within seconds. */
const MEMOIRE_OPERATIONS_MS = 30 * 24 * 3600 * 1000;

async function demarrer(c: Controleur, p: PartageLan): Promise<void> {
  p.perime();
  await oublierOperationsDistantes(c.base, Date.now() - MEMOIRE_OPERATIONS_MS).catch(() => 0);
  const texte = await p.texte();
  p.cycle.envoye(null);
  const statut = await demarrerPartage(texte, PORT_LAN);
  // The server holds this text now: the cycles send the next one that differs.
  if (statut.actif) p.cycle.envoye(texte);
  p.majStatut(statut);
  if (statut.actif) p.lancerMinuterie();
  await journaliser(c, 'DEMARRAGE_WIFI_LOCAL', statut.url_base, 'actif');
  dire(c, MESSAGES_LAN.actif(statut.url_base));
}

async function arreter(c: Controleur, p: PartageLan): Promise<void> {
  p.arreterMinuterie();
  try {
    // Changes the phones already had acknowledged come in before the server stops.
    await p.tirerEtAppliquer();
    await arreterPartage();
  } catch (e) {
    p.lancerMinuterie();
    throw e;
  }
  p.majStatut(statutParDefaut());
  await journaliser(c, 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
  dire(c, MESSAGES_LAN.arrete);
}

/** One pull-and-publish cycle (waits for the one under way); false when sharing is off or it failed. */
export async function tirerEtAppliquer(c: Controleur): Promise<boolean> {
  if (!lanPossible(c)) return false;
  return partage(c).tirerEtAppliquer();
}

/** After a local change: the phones get it with the next push, without waiting for the timer. */
export function changementLocalLan(c: Controleur): void {
  if (!lanPossible(c) || !c.etat.serveurLan.actif) return;
  const p = partage(c);
  p.perime();
  p.demander();
}

/**
 * After a team change (collaborator created, re-invited, revoked or restored):
 * the server gets the accounts and invitations at once; a cycle pushes them,
 * and pulls too, which a revocation or a restoration needs anyway.
 */
export async function publierEquipe(c: Controleur): Promise<void> {
  changementLocalLan(c);
}

/** The session row's button: cuts the device off, journals it and drops its row. */
export async function revoquerAppareilLan(
  c: Controleur,
  session: Pick<SessionLan, 'token' | 'identifiant' | 'device_label'>,
): Promise<void> {
  if (!lanPossible(c)) return;
  const p = partage(c);
  try {
    await revoquerAppareil(session.token);
  } catch (e) {
    return dire(c, MESSAGES_LAN.echecRevocation(texteErreur(e)), true);
  }
  p.oublierRevocation(session.token);
  const appareil = nomAppareil(session);
  c.magasin.modifier((e) => ({
    serveurLan: { ...e.serveurLan, sessions: e.serveurLan.sessions.filter((s) => (s as SessionLan).token !== session.token) },
  }));
  await journaliser(c, 'REVOCATION_APPAREIL_WIFI', appareil, session.token.slice(0, 10));
  dire(c, MESSAGES_LAN.revoque(appareil));
}

/** The status as the controller keeps it, with the latest revision. */
export function statutLan(c: Controleur): StatutServeur {
  return partage(c).statut();
}

/** Stops the timer (tests, and a page closing down). */
export function arreterCycleLan(c: Controleur): void {
  partages.get(c)?.arreterMinuterie();
}
