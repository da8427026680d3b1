// The workspace screens, each declared once: title, frame flags, icon, who may
// open it, its labels in the menus, and what it shows. The controller, the
// frame, both drawers and the side bar all read this table.
import { lazy, useMemo, type ReactNode } from 'react';
import type { Droits } from '../core/roles';
import { normaliserRole } from '../core/roles';
import { MODULES, moduleParId } from '../core/modules/liste-modules';
import type { NomIcone } from '../ui/icone';
import { EcranModule } from '../modules/ecran-module/ecran-module';
import { TableauDeBord } from '../modules/tableau-de-bord/tableau-de-bord';
import { demanderOuverture, type DemandeOuverture } from '../modules/liens/ouverture-demandee';
import { EcranJournal } from '../exchange/journal-ecran/ecran-journal';
import { EcranEquipe } from '../access/equipe/ecran-equipe';
import { CarteLan } from '../access/equipe/carte-lan';
import { EcranParametres } from './parametres/ecran-parametres';
import { operationExemples } from './parametres/operations-parametres';
import type { Controleur } from './controleur/controleur';
import type { EtatApplication } from './controleur/etat';
import { definirMessageEquipe, equipeModifiee } from './controleur/etat-equipe';
import { basculerPartage, revoquerAppareilLan } from './controleur/etat-lan';
import { exporterPaquet, importerPaquet, paquetTermine } from './controleur/etat-echanges';
import { BoutonsPaquetSync } from '../exchange/sync/boutons-paquet';

export type IdEcran = 'accueil' | 'module' | 'parametres' | 'equipe' | 'journal' | 'formation' | 'aide' | 'apropos';

/** The menus that list screens: modules drawer, "Plus" drawer, side bar. */
export type Menu = 'principal' | 'plus' | 'laterale';

/** What a screen is drawn from. */
export interface ContexteEcran {
  c: Controleur;
  e: EtatApplication;
  telephone: boolean;
}

export interface DefinitionEcran {
  titreDefaut: string;
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
  icone: NomIcone;
  /** Who may open the screen; a screen without a rule is open to everyone. */
  autorise?: (droits: Droits, secondaire: boolean) => boolean;
  /** Its label in each menu that lists it, in this table's order. */
  menus: Partial<Record<Menu, string>>;
  /** The screen; may return a lazy component (the frame wraps it in Suspense). */
  rendre?: (ctx: ContexteEcran) => ReactNode;
  /** Shown under the title while the screen has no content of its own yet. */
  texteAttente?: string;
}

const cadre = (titreDefaut: string, contexte: boolean, inferieure: boolean, accueil: boolean) => ({
  titreDefaut,
  afficherBarreContextuelle: contexte,
  afficherBarreInferieure: inferieure,
  afficherBoutonAccueil: accueil,
});

/** Opens a module on one record's sheet or on a prefilled form, in the current mode. */
function ouvrirAvecDemande(c: Controleur, d: DemandeOuverture): void {
  demanderOuverture(d);
  c.ouvrirModule(d.moduleId);
}

/** The module screen reports through effects that depend on these, so they stay stable. */
function EcranModuleCourant({ c, e }: ContexteEcran) {
  const rappels = useMemo(
    () => ({
      onSale: (sale: boolean) => c.signalerSale(sale),
      onSousVue: (v: 'liste' | 'formulaire' | 'fiche') => c.signalerSousVue(v),
      onFormation: () => c.activerFormation(),
      onDonneesChangees: () => c.donneesChangees(),
      onOuvrirAutreModule: (d: DemandeOuverture) => ouvrirAvecDemande(c, d),
    }),
    [c],
  );
  const module = moduleParId(e.moduleId);
  if (!module) return null;
  return (
    <EcranModule
      key={`${module.id}:${e.jetonNavigation}`}
      module={module}
      utilisateur={c.utilisateur}
      role={normaliserRole(e.compte?.role)}
      devise={e.structure.devise}
      structure={e.structure}
      formation={e.formation}
      source={c.source}
      {...rappels}
    />
  );
}

// Training, help and about are seldom opened: their code loads on first use.
const EcranFormation = lazy(() => import('../training/ecran-formation').then((m) => ({ default: m.EcranFormation })));
const EcranAide = lazy(() => import('../training/ecran-aide').then((m) => ({ default: m.EcranAide })));
const EcranAPropos = lazy(() => import('../training/ecran-apropos').then((m) => ({ default: m.EcranAPropos })));

export const ECRANS: Readonly<Record<IdEcran, DefinitionEcran>> = Object.freeze({
  accueil: {
    ...cadre('Tableau de bord', false, true, false),
    icone: 'accueil',
    menus: { plus: 'Tableau de bord' },
    rendre: ({ c, e, telephone }) => (
      <TableauDeBord
        telephone={telephone}
        structure={e.structure}
        compte={e.compte}
        comptages={e.comptages}
        secondaire={e.secondaire}
        enLigne={e.enLigne}
        peutEcrire={c.droits.peutEcrire}
        genererExemples={() => operationExemples(c, 'creer')}
        ouvrirAide={() => c.ouvrirEcran('aide')}
        ouvrirModule={(id) => c.ouvrirModule(id)}
        source={c.source}
        ouvrirFiche={(moduleId, id) => {
          // The day's lines are real records: the module opens out of training mode.
          if (c.etat.formation) c.quitterFormation();
          ouvrirAvecDemande(c, { moduleId, type: 'fiche', id });
        }}
      />
    ),
  },
  module: {
    ...cadre('Module métier', false, true, true),
    icone: 'liste',
    menus: {},
    rendre: (ctx) => <EcranModuleCourant {...ctx} />,
  },
  parametres: {
    ...cadre('Paramètres', true, false, true),
    icone: 'parametres',
    autorise: (droits, secondaire) => !secondaire && droits.peutGererParametres,
    menus: { principal: 'Paramètres', plus: 'Paramètres' },
    rendre: ({ telephone }) => <EcranParametres telephone={telephone} />,
  },
  equipe: {
    ...cadre('Équipe & Wi-Fi local', true, false, true),
    icone: 'equipe',
    autorise: (droits, secondaire) => !secondaire && droits.peutGererEquipe,
    menus: { principal: 'Équipe & Wi-Fi', plus: 'Équipe & Wi-Fi', laterale: 'Équipe' },
    rendre: ({ c, e }) =>
      e.compte && (
        <EcranEquipe
          base={c.base}
          compte={e.compte}
          droits={c.droits}
          comptes={e.comptes}
          invitations={e.invitations}
          telephoneParDefaut={e.telephoneInvitation}
          serveurLan={e.serveurLan}
          message={e.messageEquipe}
          onMessage={(m) => definirMessageEquipe(c, m)}
          onEquipeModifiee={(etat, action) => equipeModifiee(c, etat, action)}
          carteLan={(ligneMessage) => (
            <CarteLan
              statut={e.serveurLan}
              ligneMessage={ligneMessage}
              onBasculer={() => basculerPartage(c)}
              onRevoquer={(session) => revoquerAppareilLan(c, session)}
            />
          )}
          boutonsSynchronisation={
            <BoutonsPaquetSync
              exporter={(progression) => exporterPaquet(c, progression)}
              importer={(fichier, progression) => importerPaquet(c, fichier, progression)}
              onResultat={(r) => paquetTermine(c, r)}
            />
          }
        />
      ),
  },
  journal: {
    ...cadre("Journal d'audit SHA-256", true, false, true),
    icone: 'journal',
    autorise: (droits, secondaire) => !secondaire && droits.peutVoirAudit,
    menus: { principal: 'Journal SHA-256', plus: 'Audit SHA-256', laterale: 'Audit' },
    rendre: ({ c, e }) => (
      <EcranJournal
        key={e.jetonNavigation}
        base={c.base}
        droits={c.droits}
        verification={e.verificationJournal}
        onVerification={(verificationJournal) => c.magasin.modifier({ verificationJournal })}
      />
    ),
  },
  formation: {
    ...cadre('Formation hors ligne', true, false, true),
    icone: 'formation',
    menus: { principal: 'Formation', plus: 'Formation', laterale: 'Formation' },
    rendre: ({ c, e }) => (
      <EcranFormation
        base={c.base}
        modules={MODULES}
        apprenant={(typeof e.compte?.nom_complet === 'string' && e.compte.nom_complet) || c.utilisateur}
        onEntrainer={(id) => {
          c.activerFormation();
          c.ouvrirModule(id);
        }}
      />
    ),
  },
  aide: {
    ...cadre('Aide interactive', true, false, true),
    icone: 'aide',
    menus: { principal: 'Aide interactive', plus: 'Aide', laterale: 'Aide' },
    rendre: ({ c }) => (
      <EcranAide
        modules={MODULES}
        onOuvrirModule={(id) => c.ouvrirModule(id)}
        onOuvrirFormation={() => c.ouvrirEcran('formation')}
      />
    ),
  },
  apropos: {
    ...cadre('À propos', true, false, true),
    icone: 'info',
    menus: { principal: 'À propos', plus: 'À propos', laterale: 'À propos' },
    rendre: () => <EcranAPropos />,
  },
});

export function estIdEcran(v: unknown): v is IdEcran {
  return typeof v === 'string' && Object.hasOwn(ECRANS, v);
}

/** Screens the role or the secondary mode keeps closed; the refusal is silent. */
export function ecranAutorise(ecran: IdEcran, droits: Droits, secondaire: boolean): boolean {
  return ECRANS[ecran].autorise?.(droits, secondaire) ?? true;
}

export interface EntreeEcran {
  ecran: IdEcran;
  libelle: string;
  icone: NomIcone;
}

/** The screens a menu lists, in order, keeping only those this role and mode may open. */
export function entreesMenu(menu: Menu, droits: Droits, secondaire: boolean): EntreeEcran[] {
  return (Object.entries(ECRANS) as [IdEcran, DefinitionEcran][])
    .filter(([ecran, def]) => def.menus[menu] !== undefined && ecranAutorise(ecran, droits, secondaire))
    .map(([ecran, def]) => ({ ecran, libelle: def.menus[menu]!, icone: def.icone }));
}
