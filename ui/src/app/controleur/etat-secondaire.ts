// Start-up choice between the principal and a secondary device, and, on a
// secondary device, what the session with the principal changes in the
// controller's state: the signed-in account, the online flag, the
// organisation settings, the records' counts, the 4-second sync and the
// Wi-Fi conflicts.
import { RAISON_MANUELLE, RAISON_WIFI_DECONNEXION, marquerActivite } from '../../access/session';
import type { BaseLocale } from '../../core/base-locale';
import type { CompteStocke } from '../../core/types-base';
import { depotConflitsNavigateur } from '../../exchange/conflits/depot-conflits';
import { creerClientLan, type ClientLan } from '../../lan/secondaire/client';
import { detecterSecondaire, marqueurPresent, type Detection } from '../../lan/secondaire/detection';
import type { Fetch } from '../../lan/secondaire/http';
import type { ConflitWifi } from '../../lan/secondaire/rejeu';
import { SessionSecondaire, type EtatSecondaire } from '../../lan/secondaire/session-secondaire';
import { SourceSecondaire } from '../../lan/secondaire/source-secondaire';
import { hotePresent } from '../../platform/hote';
import { Controleur } from './controleur';
import { ajouterConflitsEnAttente, chargerConflits, definirDependancesEchanges } from './etat-echanges';

/** Replay or refresh period of a secondary device. */
export const INTERVALLE_SYNCHRO_MS = 4_000;

export type DetectionSecondaire = Extract<Detection, { secondaire: true }>;

/** What a secondary device's screens need beside the controller. */
export interface Secondaire {
  session: SessionSecondaire;
  client: ClientLan;
  detection: DetectionSecondaire;
}

const secondaires = new WeakMap<Controleur, Secondaire>();

/** The secondary side of a controller, when it runs on a secondary device. */
export const secondaireDe = (c: Controleur): Secondaire | undefined => secondaires.get(c);

export interface EnvironnementDemarrage {
  adresse: string;
  marqueur: boolean;
  hote: boolean;
  fetch: Fetch;
}

function environnementNavigateur(): EnvironnementDemarrage {
  return {
    adresse: window.location.href,
    marqueur: marqueurPresent(),
    hote: hotePresent(),
    fetch: (a, i) => window.fetch(a, i),
  };
}

/**
 * The controller this page runs: the principal's (its start-up still to run)
 * or a secondary device's, already started on the principal's records.
 */
export async function choisirControleur(
  base: BaseLocale,
  env: EnvironnementDemarrage = environnementNavigateur(),
): Promise<{ controleur: Controleur; secondaire: boolean }> {
  const detection = await detecterSecondaire(env);
  if (!detection.secondaire) return { controleur: new Controleur(base), secondaire: false };
  const controleur = creerControleurSecondaire(base, detection, creerClientLan(env.fetch));
  await demarrerSecondaire(controleur);
  return { controleur, secondaire: true };
}

/** The compared form of what the banner and the screens show, so a refresh that changes nothing re-renders nothing. */
const memeValeur = (a: unknown, b: unknown): boolean => a === b || JSON.stringify(a) === JSON.stringify(b);

export function creerControleurSecondaire(base: BaseLocale, detection: DetectionSecondaire, client: ClientLan): Controleur {
  // The controller and the session need each other: the session is made first and told of the controller after.
  let controleur: Controleur | null = null;
  const session = new SessionSecondaire({
    client,
    ajouterConflits: (conflits: ConflitWifi[]) => (controleur ? ajouterConflitsEnAttente(controleur, conflits) : false),
  });
  const c = new Controleur(
    base,
    {
      ouvrirSession: () => marquerActivite(),
      // The lock of the principal is a sign-out here, with the principal told.
      verrouillerSession: (raison) => void session.fermerSession(raison === RAISON_MANUELLE ? RAISON_WIFI_DECONNEXION : raison),
    },
    new SourceSecondaire(session),
  );
  controleur = c;
  secondaires.set(c, { session, client, detection });
  // A phone has no store: its conflicts wait in the browser beside its offline queue.
  definirDependancesEchanges(c, {
    resoudreWifi: (conflit, fiche) => session.resoudreConflitWifi(conflit as ConflitWifi, fiche),
    conflits: depotConflitsNavigateur(),
  });
  c.magasin.modifier({ secondaire: true });
  session.abonner((s) => suivreSession(c, s));
  return c;
}

function suivreSession(c: Controleur, s: Readonly<EtatSecondaire>): void {
  const e = c.etat;
  const compte = s.compte as CompteStocke | null;
  const partiel: Parameters<typeof c.magasin.modifier>[0] = {};
  if (s.enLigne !== e.enLigne) partiel.enLigne = s.enLigne;
  if (s.structure && !memeValeur(s.structure, e.structure)) partiel.structure = s.structure;
  if (s.messageDepart !== e.messageDemarrage) partiel.messageDemarrage = s.messageDepart;
  if (compte && !e.compte) {
    c.magasin.modifier(partiel);
    c.ouvrirSession(compte);
    void chargerConflits(c);
    return;
  }
  if (!compte && e.compte) {
    // The session ended: nothing of it stays on screen.
    Object.assign(partiel, {
      compte: null,
      conflits: [],
      dialogueConflits: false,
      navigationEnAttente: null,
      formulaireModifie: false,
      tiroirModules: false,
      tiroirPlus: false,
      formation: false,
      comptages: {},
    });
  } else if (compte && !memeValeur(compte, e.compte)) {
    partiel.compte = compte;
  }
  if (Object.keys(partiel).length > 0) c.magasin.modifier(partiel);
}

/**
 * Resumes the tab's session if the principal still knows it, then runs the
 * sync every 4 seconds (and at once when the browser says the network is
 * back) for as long as the page lives; returns what stops it (tests).
 */
export async function demarrerSecondaire(c: Controleur, intervalleMs: number = INTERVALLE_SYNCHRO_MS): Promise<() => void> {
  const s = secondaires.get(c);
  if (!s) return () => undefined;
  c.source.abonner(() => void c.recompter());
  await s.session.demarrer();
  c.magasin.modifier({ charge: true, enLigne: s.session.etat.enLigne });
  const synchroniser = () => void s.session.synchroniser();
  const minuterie = setInterval(synchroniser, intervalleMs);
  window.addEventListener('online', synchroniser);
  return () => {
    clearInterval(minuterie);
    window.removeEventListener('online', synchroniser);
  };
}
