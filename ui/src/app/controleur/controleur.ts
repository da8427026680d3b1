// The application controller: start-up, session and lock, navigation with its
// guard, and the frame. State lives in the store; this class only computes the
// next state. The screens' own operations live beside them (settings in
// parametres/, samples in core/exemples.ts, the journal in exchange/).
import { MESSAGE_BASE_INDISPONIBLE, type BaseLocale } from '../../core/base-locale';
import type { CompteStocke } from '../../core/types-base';
import { droitsDuRole, type Droits } from '../../core/roles';
import type { Structure } from '../../core/structure';
import { paysParCode } from '../../core/pays';
import { moduleParId } from '../../core/modules/liste-modules';
import { sourceLocale } from '../../core/source/source-locale';
import type { SourceFiches } from '../../core/source/source';
import { appliquerTheme, lireTheme, themeInverse } from '../../ui/theme';
import {
  appliquerAffichageFormulaire,
  lireAffichageFormulaire,
  type AffichageFormulaire,
} from '../../modules/affichage-formulaire';
import { Magasin } from './magasin';
import type { EtatApplication, SousVue } from './etat';
import { ecranAutorise, type IdEcran } from '../ecrans';
import { emplacementPrecedent, empiler, type Emplacement } from './navigation';
import { RAISON_VERROU_MANUEL, deciderSession } from './demarrage';
import { lireCleSession, ouvrirSession, verrouillerSession } from '../../access/session';
import { rechargerEquipe } from './etat-equipe';
import { changementLocalLan, demarrerLan } from './etat-lan';
import { lireConflitsEnAttente } from './etat-echanges';
import { EVENEMENT_ABANDON_FORMULAIRE } from '../../modules/ecran-module/formulaire-logique';

export const EVENEMENT_RETOUR = 'korvel-back';
export const EVENEMENT_RETOUR_CALENDRIER = 'korvel-back-cal';
export const EVENEMENT_RETOUR_MODULE = 'korvel-back-module';

/** Account operations that belong to the accounts feature; injected so tests can observe them. */
export interface OperationsAcces {
  ouvrirSession(compte: CompteStocke): void;
  verrouillerSession(raison: string): void;
}

export const accesParDefaut: OperationsAcces = {
  ouvrirSession: (compte) => ouvrirSession(compte),
  verrouillerSession: () => void verrouillerSession(),
};

/**
 * What opening a screen or a module resets: list view, no sub-section, no
 * unsaved form, drawers shut. The new token remounts the module screen, even
 * when the same module is opened again.
 */
function arrivee(e: EtatApplication): Partial<EtatApplication> {
  return {
    sousVue: 'liste',
    sousRubrique: undefined,
    formulaireModifie: false,
    tiroirModules: false,
    tiroirPlus: false,
    jetonNavigation: e.jetonNavigation + 1,
  };
}

function defilerEnHaut(): void {
  if (typeof document === 'undefined') return;
  document.documentElement.scrollTop = 0;
  document.body.scrollTop = 0;
}

export class Controleur {
  readonly magasin = new Magasin();
  private demarre = false;
  /** Only the latest recount may set the counts. */
  private comptage = 0;

  constructor(
    readonly base: BaseLocale,
    private readonly acces: OperationsAcces = accesParDefaut,
    /** Records for the screens and the counts. */
    readonly source: SourceFiches = sourceLocale(base),
  ) {}

  get etat(): EtatApplication {
    return this.magasin.lire();
  }

  get droits(): Droits {
    return droitsDuRole(this.etat.compte?.role);
  }

  /** Identifier written in the journal for the current user. */
  get utilisateur(): string {
    return this.etat.compte?.identifiant || 'proprietaire';
  }

  // ---- start-up -------------------------------------------------------------

  /** Runs once: reads accounts, session, settings and counts, then marks loaded. */
  async demarrer(uidSession: string | null = lireCleSession()): Promise<void> {
    if (this.demarre) return;
    this.demarre = true;
    this.appliquerPreferences(null, this.etat.telephone);
    try {
      await this.base.open();
      const comptes = await this.base.comptes.toArray();
      const decision = deciderSession(comptes, uidSession);
      const structure = await this.base.lireStructure();
      const invitations = (await this.base.meta.get('invitations_equipe'))?.valeur;
      // Conflicts left unsettled come back with the frame's badge; the dialog waits to be opened.
      const conflits = await lireConflitsEnAttente(this);
      this.magasin.modifier({
        conflits,
        comptes,
        compte: decision.compte,
        verrouille: decision.verrouille,
        raisonVerrou: decision.raison,
        structure,
        telephoneInvitation: `${paysParCode(structure.paysCode).indicatif} `,
        invitations: Array.isArray(invitations) ? invitations : [],
      });
      this.appliquerPreferences(decision.compte, this.etat.telephone);
      this.magasin.modifier({ charge: true });
      this.planifierComptage();
      void demarrerLan(this);
    } catch {
      this.magasin.modifier({ erreurDemarrage: MESSAGE_BASE_INDISPONIBLE });
    }
  }

  /**
   * The workspace paints without waiting for the counts. Once it has, the
   * counts start: the source reads each module's table, and those reads are
   * the lists the module screens then open on. Changes made elsewhere recount.
   */
  private planifierComptage(): void {
    this.source.abonner(() => void this.recompter());
    let lance = false;
    const lancer = () => {
      if (lance) return;
      lance = true;
      void this.recompter();
    };
    // After the next frame; a page that paints no frame (hidden) still counts.
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(lancer, 0));
    setTimeout(lancer, 100);
  }

  /** Loads and applies the theme and form display settings of an account (or the device). */
  private appliquerPreferences(compte: CompteStocke | null, telephone: boolean): void {
    const id = compte?.id;
    const theme = lireTheme(id);
    appliquerTheme(theme, id);
    const affichage = appliquerAffichageFormulaire(lireAffichageFormulaire(id, telephone), id, telephone);
    this.magasin.modifier({ theme, affichage });
  }

  // ---- session --------------------------------------------------------------

  /** Lock screen success: the account becomes current and the dashboard opens. */
  ouvrirSession(compte: CompteStocke): void {
    this.acces.ouvrirSession(compte);
    const changement = this.etat.compte?.id !== compte.id;
    this.magasin.modifier({ compte, verrouille: false, raisonVerrou: '' });
    if (changement) this.appliquerPreferences(compte, this.etat.telephone);
    this.ouvrirEcranSansGarde('accueil', true);
  }

  /** A wrong PIN on the lock screen, journalled under the account tried (never the PIN). */
  async echecConnexion(compte: CompteStocke, echecs: number): Promise<void> {
    try {
      await this.base.journaliser(compte.identifiant, 'ECHEC_CONNEXION', `compte:${compte.id}`, `echecs=${echecs}`);
    } catch {
      /* the wait is kept in any case; the journal screen shows what was written */
    }
  }

  /** After the owner account was created by the first-run assistant. */
  async apresInitialisation(compte: CompteStocke, structure: Structure): Promise<void> {
    const comptes = await this.base.comptes.toArray();
    this.magasin.modifier({
      comptes: comptes.length ? comptes : [compte],
      structure,
      telephoneInvitation: `${paysParCode(structure.paysCode).indicatif} `,
    });
    this.ouvrirSession(compte);
  }

  verrouiller(raison: string = RAISON_VERROU_MANUEL): void {
    this.acces.verrouillerSession(raison);
    this.magasin.modifier({
      verrouille: true,
      raisonVerrou: raison,
      tiroirModules: false,
      tiroirPlus: false,
      navigationEnAttente: null,
      formulaireModifie: false,
    });
  }

  // ---- navigation -----------------------------------------------------------

  private get emplacement(): Emplacement {
    const { ecran, moduleId, sousRubrique } = this.etat;
    return ecran === 'module' ? { ecran, moduleId, sousRubrique } : { ecran, sousRubrique };
  }

  /** Runs a navigation, or holds it behind the guard dialog when a form has unsaved changes. */
  garder(action: () => void): void {
    if (this.etat.ecran === 'module' && this.etat.formulaireModifie) {
      this.magasin.modifier({ tiroirModules: false, tiroirPlus: false, navigationEnAttente: action });
      return;
    }
    action();
  }

  continuerSaisie(): void {
    this.magasin.modifier({ navigationEnAttente: null });
  }

  quitterSansEnregistrer(): void {
    const action = this.etat.navigationEnAttente;
    window.dispatchEvent(new Event(EVENEMENT_ABANDON_FORMULAIRE));
    this.magasin.modifier({ navigationEnAttente: null, formulaireModifie: false });
    action?.();
  }

  ouvrirModule(moduleId: string): void {
    if (!moduleParId(moduleId)) return;
    this.garder(() => {
      const cible: Emplacement = { ecran: 'module', moduleId };
      this.magasin.modifier((e) => ({
        historique: empiler(e.historique, this.emplacement, cible),
        moduleId,
        ecran: 'module',
        ...arrivee(e),
      }));
      defilerEnHaut();
    });
  }

  ouvrirEcran(ecran: IdEcran, reinitialiser = false): void {
    if (!ecranAutorise(ecran, this.droits, this.etat.secondaire)) return;
    this.garder(() => this.ouvrirEcranSansGarde(ecran, reinitialiser));
  }

  private ouvrirEcranSansGarde(ecran: IdEcran, reinitialiser: boolean): void {
    this.magasin.modifier((e) => ({
      historique: reinitialiser || ecran === 'accueil' ? [] : empiler(e.historique, this.emplacement, { ecran }),
      ecran,
      ...arrivee(e),
    }));
    defilerEnHaut();
    void this.rafraichirEcran(ecran);
  }

  private async rafraichirEcran(ecran: IdEcran): Promise<void> {
    if (ecran === 'accueil') await this.recompter();
    else if (ecran === 'equipe') await rechargerEquipe(this);
    // journal: the screen reads its entries itself when it opens.
    // parametres: the document orientation preferences reload here once they exist.
  }

  /** The back action of the header and context bar. */
  allerEnArriere(): void {
    if (typeof window === 'undefined') return;
    window.dispatchEvent(new Event(EVENEMENT_RETOUR));
  }

  /** Handler of `korvel-back`: closes the first open thing, else goes back in the history. */
  traiterRetour(): void {
    const calendrier = new Event(EVENEMENT_RETOUR_CALENDRIER, { cancelable: true });
    if (!window.dispatchEvent(calendrier)) return;
    const e = this.etat;
    if (e.navigationEnAttente) return this.continuerSaisie();
    if (e.dialogueSauvegarde) {
      // A restore or an export under way cannot be abandoned halfway.
      if (!e.sauvegardeOccupee) this.magasin.modifier({ dialogueSauvegarde: null });
      return;
    }
    if (e.dialogueConflits && e.conflits.length > 0) return this.magasin.modifier({ dialogueConflits: false });
    if (e.tiroirModules || e.tiroirPlus) return this.fermerTiroirs();
    const module = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
    if (!window.dispatchEvent(module)) return;
    const precedent = emplacementPrecedent(e.historique, this.emplacement);
    if (!precedent) return;
    this.garder(() => {
      const { cible, historique } = precedent;
      this.magasin.modifier((etat) => ({
        historique,
        ecran: cible.ecran,
        moduleId: cible.ecran === 'module' && cible.moduleId ? cible.moduleId : etat.moduleId,
        sousRubrique: cible.sousRubrique,
        sousVue: 'liste',
        formulaireModifie: false,
        jetonNavigation: etat.jetonNavigation + 1,
      }));
      defilerEnHaut();
      void this.rafraichirEcran(cible.ecran);
    });
  }

  // ---- frame ----------------------------------------------------------------

  basculerTiroirModules(): void {
    this.magasin.modifier((e) => ({ tiroirModules: !e.tiroirModules, tiroirPlus: false }));
  }

  basculerTiroirPlus(): void {
    this.magasin.modifier((e) => ({ tiroirPlus: !e.tiroirPlus, tiroirModules: false }));
  }

  fermerTiroirs(): void {
    this.magasin.modifier({ tiroirModules: false, tiroirPlus: false });
  }

  basculerBarreLaterale(): void {
    this.magasin.modifier((e) => ({ barreLateraleRepliee: !e.barreLateraleRepliee }));
  }

  basculerTheme(): void {
    const theme = themeInverse(this.etat.theme);
    appliquerTheme(theme, this.etat.compte?.id);
    this.magasin.modifier({ theme });
  }

  changerAffichage(reglages: Partial<AffichageFormulaire>): void {
    const affichage = appliquerAffichageFormulaire(
      { ...this.etat.affichage, ...reglages },
      this.etat.compte?.id,
      this.etat.telephone,
    );
    this.magasin.modifier({ affichage });
  }

  /** Phone-layout flag; a change reloads the form display settings of that layout. */
  definirTelephone(telephone: boolean): void {
    if (telephone === this.etat.telephone) return;
    this.magasin.modifier({ telephone });
    const id = this.etat.compte?.id;
    const affichage = appliquerAffichageFormulaire(lireAffichageFormulaire(id, telephone), id, telephone);
    this.magasin.modifier({ affichage });
  }

  activerFormation(): void {
    this.magasin.modifier({ formation: true });
  }

  quitterFormation(): void {
    this.magasin.modifier({ formation: false });
  }

  // ---- module screen callbacks ---------------------------------------------

  signalerSale(sale: boolean): void {
    if (sale !== this.etat.formulaireModifie) this.magasin.modifier({ formulaireModifie: sale });
  }

  signalerSousVue(sousVue: SousVue): void {
    if (sousVue !== this.etat.sousVue) this.magasin.modifier({ sousVue });
  }

  donneesChangees(): void {
    void this.recompter();
    changementLocalLan(this);
  }

  /** A first cheap figure may show while the lists are read; on failure the counts stay as they were. */
  async recompter(): Promise<void> {
    const n = ++this.comptage;
    const r = await this.source.compter((provisoires) => {
      if (n === this.comptage) this.magasin.modifier({ comptages: provisoires });
    });
    if (r.ok && n === this.comptage) this.magasin.modifier({ comptages: r.comptages });
  }
}
