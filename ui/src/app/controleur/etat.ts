// Shape of the global state and its initial value. Screens keep their own
// local state; only what the whole application shares lives here.
import type { CompteStocke } from '../../core/types-base';
import type { ResultatVerification } from '../../core/journal';
import { STRUCTURE_DEFAUT, type Structure } from '../../core/structure';
import type { Theme } from '../../ui/theme';
import { affichageParDefaut, type AffichageFormulaire } from '../../modules/affichage-formulaire';
import type { IdEcran } from '../ecrans';
import type { Emplacement } from './navigation';
import type { Conflit } from '../../exchange/conflits/conflit';
import type { DialogueSauvegardeOuvert } from './etat-echanges';

export type SousVue = 'liste' | 'formulaire' | 'fiche';

export interface EtatServeurLan {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: unknown[];
  revision: number;
}

export interface Message {
  texte: string;
  erreur: boolean;
}

export const AUCUN_MESSAGE: Message = Object.freeze({ texte: '', erreur: false });

export interface EtatApplication {
  charge: boolean;
  /** Set when the database cannot be opened; the loading screen shows it. */
  erreurDemarrage: string;
  secondaire: boolean;
  enLigne: boolean;
  messageDemarrage: string;
  comptes: CompteStocke[];
  compte: CompteStocke | null;
  verrouille: boolean;
  raisonVerrou: string;
  structure: Structure;
  invitations: unknown[];
  telephoneInvitation: string;
  ecran: IdEcran;
  moduleId: string;
  sousRubrique?: string;
  historique: Emplacement[];
  sousVue: SousVue;
  formulaireModifie: boolean;
  /** Navigation held by the unsaved-changes guard; the guard dialog shows while set. */
  navigationEnAttente: (() => void) | null;
  /** Bumped by every navigation so a screen opened again starts afresh. */
  jetonNavigation: number;
  formation: boolean;
  theme: Theme;
  affichage: AffichageFormulaire;
  telephone: boolean;
  tiroirModules: boolean;
  tiroirPlus: boolean;
  barreLateraleRepliee: boolean;
  comptages: Record<string, number>;
  /** Conflicts waiting for the user's choices, as kept on this device until settled. */
  conflits: Conflit[];
  /** The conflict dialog is open (it shows while there is a conflict); closing it keeps them. */
  dialogueConflits: boolean;
  /** The backup dialog; a restore holds the chosen file's bytes until it closes. */
  dialogueSauvegarde: DialogueSauvegardeOuvert;
  /** The backup dialog's work is under way: the back action leaves it open. */
  sauvegardeOccupee: boolean;
  serveurLan: EtatServeurLan;
  verificationJournal: ResultatVerification | null;
  messageParametres: Message;
  /** The team screen's message line, shared with the LAN sharing card. */
  messageEquipe: Message;
}

export function etatInitial(): EtatApplication {
  return {
    charge: false,
    erreurDemarrage: '',
    secondaire: false,
    enLigne: false,
    messageDemarrage: '',
    comptes: [],
    compte: null,
    verrouille: false,
    raisonVerrou: '',
    structure: { ...STRUCTURE_DEFAUT, niveaux: [] },
    invitations: [],
    telephoneInvitation: '',
    ecran: 'accueil',
    moduleId: 'module1',
    historique: [],
    sousVue: 'liste',
    formulaireModifie: false,
    navigationEnAttente: null,
    jetonNavigation: 0,
    formation: false,
    theme: 'clair',
    affichage: affichageParDefaut(false),
    telephone: false,
    tiroirModules: false,
    tiroirPlus: false,
    barreLateraleRepliee: false,
    comptages: {},
    conflits: [],
    dialogueConflits: false,
    dialogueSauvegarde: null,
    sauvegardeOccupee: false,
    serveurLan: { actif: false, ip: '127.0.0.1', port: 47820, url_base: '', sessions: [], revision: 0 },
    verificationJournal: null,
    messageParametres: AUCUN_MESSAGE,
    messageEquipe: AUCUN_MESSAGE,
  };
}

export type VueEntree = 'chargement' | 'rejoindre' | 'assistant' | 'verrouillage' | 'espace';

/** Which entry screen stands, in order of precedence. */
export function quelEcran(etat: Pick<EtatApplication, 'charge' | 'secondaire' | 'compte' | 'comptes' | 'verrouille'>): VueEntree {
  if (!etat.charge) return 'chargement';
  if (etat.secondaire && !etat.compte) return 'rejoindre';
  if (!etat.secondaire && etat.comptes.length === 0) return 'assistant';
  if (!etat.secondaire && etat.verrouille) return 'verrouillage';
  return 'espace';
}
