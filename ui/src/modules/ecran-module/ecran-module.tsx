// Generic screen of one workshop module: the searchable list with its
// indicators, the create/edit form and the read-only record sheet.
import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { baseLocale } from '../../core/base-locale';
import { sourceLocale } from '../../core/source/source-locale';
import type { SourceFiches } from '../../core/source/source';
import { droitsDuRole, type Role } from '../../core/roles';
import type { Structure } from '../../core/structure';
import { Dialogue } from '../../ui/dialogue';
import { Icone } from '../../ui/icone';
import { LigneMessage } from '../../ui/ligne-message';
import {
  LIGNE_ENTETE, changerDensite, enregistrerPreferencesTableau, nombreReglages, preferencesTableau, reinitialiserTableau,
  styleCellule, styleColonne, type Densite, type PreferencesTableau, type StyleCellule,
} from '../../documents/preferences-tableau';
import { ouvrirWhatsApp } from '../../platform/whatsapp';
import { useDocumentsModule } from '../../documents/documents-module';
import { indexDe, indicateursAffiches, texteCompte, type Sens } from './liste';
import { libelleFiche, texteWhatsAppFiche } from './presentation-liste';
import {
  EVENEMENT_ABANDON_FORMULAIRE, ecrireBrouillon, lireBrouillon, supprimerBrouillon, validerFormulaire, valeursCalculees, valeursEdition,
  valeursNouvelleFiche,
} from './formulaire-logique';
import { useTelephone } from '../../ui/disposition';
import { TableLarge, type CibleAlignement } from './table-large';
import { TableTelephone } from './table-telephone';
import { TexteMontant } from './texte-montant';
import { BarreAlignement, type Portee } from './barre-alignement';
import { VueFormulaire } from './vue-formulaire';
import { VueFiche } from './vue-fiche';
import { prendreOuverture, type DemandeOuverture } from '../liens/ouverture-demandee';
import { TABLE_COMMANDES, demandeEncaissement, offreEncaissement, type OffreEncaissement } from '../liens/offre-encaissement';
import { BandeauEncaissement } from '../liens/bandeau-encaissement';
import { suggestionsReferences, useFichesReferencees } from '../liens/fiches-referencees';
import { FichesLiees } from '../liens/fiche-liee';
import './ecran-module.css';

export type SousVue = 'liste' | 'formulaire' | 'fiche';

export interface ProprietesEcranModule {
  module: DefinitionModule;
  utilisateur: string;
  role: Role;
  devise: string;
  structure: Structure;
  formation: boolean;
  onSale: (sale: boolean) => void;
  onSousVue: (v: SousVue) => void;
  onFormation: () => void;
  onDonneesChangees: () => void;
  /** Where the records come from and go to; the page's own store when not given. */
  source?: SourceFiches;
  /** Opens another module on a record or a prefilled form (the deposit's cash entry). */
  onOuvrirAutreModule?: (demande: DemandeOuverture) => void;
}

interface EtatVue {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: Sens;
  scrollY: number;
}

// Per module, for the page's life: the list comes back as the user left it.
const memoireVues = new Map<string, EtatVue>();

/** Forgets the remembered list states (tests, and a full reset of the page's state). */
export function oublierEtatsVues(): void {
  memoireVues.clear();
}

function etatInitial(module: DefinitionModule): EtatVue {
  return (
    memoireVues.get(module.id) ?? {
      recherche: '',
      filtreStatut: 'TOUS',
      triColonne: module.triDefaut?.colonne ?? '',
      triSens: module.triDefaut?.sens ?? 'desc',
      scrollY: 0,
    }
  );
}

type Message = { texte: string; erreur: boolean };
type DialogueOuvert =
  | { type: 'sale' }
  | { type: 'suppression'; ids: string[]; libelle: string }
  | { type: 'actions'; fiche: Fiche }
  | null;

const REFUS = {
  creation: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  modification: "Rôle Lecteur : la modification n'est pas autorisée.",
  enregistrement: 'Rôle Lecteur : enregistrement refusé (lecture seule).',
  suppression: "Votre rôle ne permet pas la suppression d'enregistrements.",
};

function defilementActuel(): number {
  return window.scrollY || document.documentElement.scrollTop || 0;
}

export function EcranModule({
  module, utilisateur, role, devise, structure, formation, onSale, onSousVue, onFormation, onDonneesChangees, source: sourceDonnee,
  onOuvrirAutreModule,
}: ProprietesEcranModule) {
  const source = sourceDonnee ?? sourceLocale(baseLocale());
  const droits = droitsDuRole(role);
  const telephone = useTelephone();

  const [fiches, setFiches] = useState<Fiche[]>([]);
  const [chargement, setChargement] = useState(true);
  const [vue, setVue] = useState<EtatVue>(() => etatInitial(module));
  const [selection, setSelection] = useState<Set<string>>(() => new Set());
  const [sousVue, setSousVue] = useState<SousVue>('liste');
  const [edition, setEdition] = useState<{ id: string; version: number } | null>(null);
  const [ficheAffichee, setFicheAffichee] = useState<Fiche | null>(null);
  const [valeurs, setValeurs] = useState<Valeurs>({});
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [sale, setSale] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);
  const [dialogue, setDialogue] = useState<DialogueOuvert>(null);
  const [outilsOuverts, setOutilsOuverts] = useState(false);
  const [modeAlignement, setModeAlignement] = useState(false);
  const [preferences, setPreferences] = useState<PreferencesTableau>(() => preferencesTableau(module.id));
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>('cellule');
  const [enCours, setEnCours] = useState(false);
  const [offre, setOffre] = useState<OffreEncaissement | null>(null);
  const defilementARestaurer = useRef<number | null>(null);
  const generation = useRef(0);
  const idsChamps = useId();

  const informer = (texte: string, erreur = false) => setMessage({ texte, erreur });
  const nomFiche = (f: Fiche) => libelleFiche(f) || `cette fiche (${module.objetCentral})`;

  /**
   * Takes the records from the source: the list it keeps, already patched
   * after a write here, so only the first opening waits for a read.
   */
  const recharger = useCallback(async () => {
    const g = ++generation.current;
    const r = await source.lire(module.table, formation);
    if (g !== generation.current) return;
    setChargement(false);
    if (!r.ok) return setMessage({ texte: r.message, erreur: true });
    const liste = r.fiches as Fiche[];
    setFiches(liste);
    // A sheet on screen shows the record as it now stands.
    setFicheAffichee((f) => (f ? (liste.find((x) => x.id === f.id) ?? f) : f));
  }, [source, module.table, formation]);

  // A sheet or a prefilled form asked for by another screen, applied once the list is read.
  const appliquerDemandeRef = useRef(async (_d: DemandeOuverture) => {});
  // Opening a module or switching training mode starts again from its list.
  useLayoutEffect(() => {
    setVue(etatInitial(module));
    setSelection(new Set());
    setSousVue('liste');
    setEdition(null);
    setFicheAffichee(null);
    setValeurs({});
    setErreurs({});
    setSale(false);
    setMessage(null);
    setDialogue(null);
    setOutilsOuverts(false);
    setModeAlignement(false);
    setCible(null);
    setPreferences(preferencesTableau(module.id));
    setFiches([]);
    setChargement(true);
    setOffre(null);
    // Another screen may have asked for a record's sheet or a prefilled form.
    const demande = prendreOuverture(module.id);
    void recharger().then(() => demande && void appliquerDemandeRef.current(demande));
  }, [module, formation, recharger]);

  // Records changed elsewhere (another tab, a restore, a sync): the list follows.
  useEffect(
    () =>
      source.abonner((table) => {
        if (table === module.table) void recharger();
      }),
    [source, module.table, recharger],
  );

  // The controller hears of changes only: its callbacks may be new on every render.
  const rappels = useRef({ onSale, onSousVue, onDonneesChangees });
  rappels.current = { onSale, onSousVue, onDonneesChangees };
  const saleSignale = sale && sousVue === 'formulaire';
  useEffect(() => rappels.current.onSousVue(sousVue), [sousVue]);
  useEffect(() => rappels.current.onSale(saleSignale), [saleSignale]);

  const retenirVue = useCallback(
    (v: EtatVue) => {
      memoireVues.set(module.id, v);
      setVue(v);
    },
    [module.id],
  );
  const changerVue = (patch: Partial<EtatVue>) => retenirVue({ ...vue, ...patch });

  const index = useMemo(() => indexDe(module, fiches), [module, fiches]);
  const affichees = useMemo(
    () => index.affichees({ recherche: vue.recherche, filtreStatut: vue.filtreStatut, triColonne: vue.triColonne, triSens: vue.triSens }),
    [index, vue.recherche, vue.filtreStatut, vue.triColonne, vue.triSens],
  );
  const indicateurs = useMemo(() => indicateursAffiches(module, affichees, devise), [module, affichees, devise]);
  const champStatut = module.champs.find((c) => c.cle === 'statut' && c.type === 'statut');

  // Back to the list: put the page back where it was.
  useLayoutEffect(() => {
    if (sousVue !== 'liste' || defilementARestaurer.current === null) return;
    const y = defilementARestaurer.current;
    defilementARestaurer.current = null;
    window.scrollTo(0, y);
  }, [sousVue, affichees]);

  const memoriserDefilement = () => retenirVue({ ...vue, scrollY: defilementActuel() });

  const afficherListe = () => {
    defilementARestaurer.current = memoireVues.get(module.id)?.scrollY ?? vue.scrollY;
    setSousVue('liste');
    setEdition(null);
    setErreurs({});
    setSale(false);
  };

  // ——— Form ———
  const nouveau = () => {
    if (!droits.peutEcrire) return informer(REFUS.creation, true);
    setMessage(null);
    memoriserDefilement();
    setValeurs(valeursNouvelleFiche(module, lireBrouillon(module.id, formation)));
    setEdition(null);
    setErreurs({});
    setSale(false);
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  const modifier = (f: Fiche) => {
    if (!droits.peutEcrire) return informer(REFUS.modification, true);
    setMessage(null);
    if (sousVue === 'liste') memoriserDefilement();
    setValeurs(valeursEdition(module, f));
    const v = Number(f.version_enregistrement);
    setEdition({ id: f.id, version: Number.isInteger(v) && v > 0 ? v : 1 });
    setErreurs({});
    setSale(false);
    setDialogue(null);
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  const changerValeur = (cle: string, v: unknown) => {
    setValeurs((actuelles) => {
      const suivantes = { ...actuelles, [cle]: v };
      if (!edition) ecrireBrouillon(module.id, formation, suivantes);
      return suivantes;
    });
    setErreurs((e) => {
      if (!e[cle]) return e;
      const { [cle]: _retire, ...reste } = e;
      return reste;
    });
    setSale(true);
  };

  const calculees = useMemo(() => valeursCalculees(module, valeurs), [module, valeurs]);
  const referencees = useFichesReferencees(module, source, formation);
  const suggestions = useMemo(() => suggestionsReferences(module, referencees), [module, referencees]);

  const enregistrer = async (): Promise<boolean> => {
    if (!droits.peutEcrire) {
      informer(REFUS.enregistrement, true);
      return false;
    }
    if (enCours) return false;
    const trouvees = validerFormulaire(module, calculees);
    if (Object.keys(trouvees).length > 0) {
      setErreurs(trouvees);
      document.getElementById(`${idsChamps}-${Object.keys(trouvees)[0]}`)?.focus();
      return false;
    }
    const fiche: Valeurs = { ...calculees, est_exemple: false };
    const avant = edition ? fiches.find((f) => f.id === edition.id) : null;
    if (edition) fiche.id = edition.id;
    else delete fiche.id;
    setEnCours(true);
    const r = await source.ecrire(module.table, fiche, { utilisateur, formation, versionBase: edition?.version });
    if (!r.ok) {
      setEnCours(false);
      informer(r.message || 'Enregistrement non appliqué.', true);
      return false;
    }
    if (!edition) supprimerBrouillon(module.id, formation);
    setOffre(module.table === TABLE_COMMANDES && onOuvrirAutreModule ? offreEncaissement(avant, r.fiche) : null);
    informer(r.message || (edition ? 'Modifications enregistrées.' : 'Enregistrement créé avec succès.'));
    setSale(false);
    setDialogue(null);
    // The form stays up until the list has the record: saving stays off until
    // it is gone, or a second press would write the record again.
    await recharger();
    setEnCours(false);
    rappels.current.onDonneesChangees();
    afficherListe();
    return true;
  };

  // Abandoning a new record forgets its draft: the next one starts clean.
  const abandonnerBrouillon = () => {
    if (!edition) supprimerBrouillon(module.id, formation);
  };
  const abandon = useRef(abandonnerBrouillon);
  abandon.current = abandonnerBrouillon;
  useEffect(() => {
    const quitter = () => abandon.current();
    window.addEventListener(EVENEMENT_ABANDON_FORMULAIRE, quitter);
    return () => window.removeEventListener(EVENEMENT_ABANDON_FORMULAIRE, quitter);
  }, []);

  /** Leaves the form or the sheet, asking first when the form holds unsaved changes. */
  const quitterVersListe = () => {
    if (sousVue === 'formulaire' && sale) {
      setDialogue({ type: 'sale' });
      return;
    }
    setFicheAffichee(null);
    afficherListe();
  };

  // ——— Sheet ———
  const ouvrirFiche = (f: Fiche) => {
    setMessage(null);
    memoriserDefilement();
    setFicheAffichee(f);
    setDialogue(null);
    setSousVue('fiche');
    window.scrollTo(0, 0);
  };

  appliquerDemandeRef.current = async (d: DemandeOuverture) => {
    if (d.type === 'fiche') {
      const r = await source.lire(module.table, formation);
      const f = r.ok ? r.fiches.find((x) => x.id === d.id) : undefined;
      if (f) ouvrirFiche(f);
      else informer("Cette fiche n'existe plus : elle a peut-être été supprimée.", true);
      return;
    }
    if (!droits.peutEcrire) return informer(REFUS.creation, true);
    setValeurs({ ...valeursNouvelleFiche(module, lireBrouillon(module.id, formation)), ...d.valeurs });
    setEdition(null);
    setErreurs({});
    setSale(false);
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  const partagerWhatsApp = async (f: Fiche) => {
    await ouvrirWhatsApp(texteWhatsAppFiche(module, f, structure, devise), f.telephone);
    informer('WhatsApp ouvert avec le récapitulatif de la fiche.');
  };

  // ——— Delete ———
  const demanderSuppression = (ids: string[], libelle: string) => {
    if (!droits.peutSupprimer) return informer(REFUS.suppression, true);
    if (ids.length === 0) return;
    setOutilsOuverts(false);
    setDialogue({ type: 'suppression', ids, libelle });
  };

  const confirmerSuppression = async (ids: string[]) => {
    if (!droits.peutSupprimer) {
      setDialogue(null);
      return informer(REFUS.suppression, true);
    }
    setEnCours(true);
    const r = await source.supprimer(module.table, ids, { utilisateur });
    setEnCours(false);
    setDialogue(null);
    if (!r.ok) return informer(r.message || 'Suppression non appliquée.', true);
    setSelection((s) => {
      const reste = new Set(s);
      for (const id of ids) reste.delete(id);
      return reste;
    });
    if (ficheAffichee && ids.includes(ficheAffichee.id)) {
      setFicheAffichee(null);
      afficherListe();
    }
    await recharger();
    rappels.current.onDonneesChangees();
    informer(`${ids.length} élément(s) supprimé(s) définitivement.`);
  };

  // ——— Sort, selection ———
  const triPrecedent = useRef<Pick<EtatVue, 'triColonne' | 'triSens'> | null>(null);
  const trier = (cle: string) => {
    triPrecedent.current = { triColonne: vue.triColonne, triSens: vue.triSens };
    if (vue.triColonne === cle) changerVue({ triSens: vue.triSens === 'asc' ? 'desc' : 'asc' });
    else changerVue({ triColonne: cle, triSens: 'asc' });
  };
  const annulerTri = () => {
    // A double click on a header aligns it: the sort of its first click is undone.
    if (triPrecedent.current) changerVue(triPrecedent.current);
    triPrecedent.current = null;
  };

  const choisir = (id: string, oui: boolean) =>
    setSelection((s) => {
      const n = new Set(s);
      if (oui) n.add(id);
      else n.delete(id);
      return n;
    });
  const toutSelectionner = () =>
    setSelection(selection.size === affichees.length ? new Set() : new Set(affichees.map((f) => f.id)));

  // ——— Alignment ———
  const sauverPreferences = (p: PreferencesTableau) => setPreferences(enregistrerPreferencesTableau(module.id, p));
  const cibler = (c: CibleAlignement, activer: boolean) => {
    if (!modeAlignement && !activer) return;
    setCible(c);
    setPortee(c.type === 'colonne' ? 'colonne' : 'cellule');
    if (activer) setModeAlignement(true);
  };
  const appliquerStyle = (patch: StyleCellule) => {
    if (!cible) return;
    const ligneId = cible.type === 'colonne' ? LIGNE_ENTETE : cible.ligneId;
    sauverPreferences(
      portee === 'colonne' ? styleColonne(preferences, cible.cle, patch) : styleCellule(preferences, { ligneId, cle: cible.cle }, patch),
    );
  };
  const basculerAlignement = () => {
    setOutilsOuverts(false);
    if (modeAlignement) {
      setModeAlignement(false);
      setCible(null);
      return;
    }
    setModeAlignement(true);
    if (affichees.length > 0 && module.colonnes[0]) {
      setCible({ type: 'cellule', ligneId: affichees[0].id, ligne: 1, cle: module.colonnes[0] });
      setPortee('cellule');
    }
  };

  // ——— Documents and CSV ———
  const documents = useDocumentsModule({
    module, structure, affichees, selection, preferences, peutEcrire: droits.peutEcrire, formation, telephone,
    message: message?.texte, informer,
    // A record the other side declines is skipped; a failure stops the import.
    ecrire: async (f) => {
      const r = await source.ecrire(module.table, f, { utilisateur, formation });
      if (!r.ok && !r.refus) throw new Error(r.message);
      return r;
    },
    apresImport: async () => {
      await recharger();
      rappels.current.onDonneesChangees();
    },
    partager: (f) => partagerWhatsApp(f as Fiche),
  });

  // ——— Back action from the workspace ———
  const etatRetour = useRef({ dialogue, outilsOuverts, sousVue, quitterVersListe, documents, enCours });
  etatRetour.current = { dialogue, outilsOuverts, sousVue, quitterVersListe, documents, enCours };
  useEffect(() => {
    const retour = (e: Event) => {
      const s = etatRetour.current;
      if (s.dialogue?.type === 'suppression' && s.enCours) {
        // A deletion under way cannot be cancelled: its dialog stays until it ends.
      } else if (s.dialogue?.type === 'sale') setDialogue(null);
      else if (s.outilsOuverts) setOutilsOuverts(false);
      else if (s.dialogue) setDialogue(null);
      else if (s.documents.apercuOuvert) s.documents.fermerApercu();
      else if (s.sousVue !== 'liste') s.quitterVersListe();
      else return;
      e.preventDefault();
    };
    window.addEventListener('korvel-back-module', retour);
    return () => window.removeEventListener('korvel-back-module', retour);
  }, []);

  // ——— Rendering ———
  const nbReglages = nombreReglages(preferences);
  const titreSousVue =
    sousVue === 'formulaire' ? `${edition ? 'Modifier' : 'Nouveau'} · ${module.objetCentral}` : `Fiche · ${module.objetCentral}`;

  const dialogues = (
    <>
      {dialogue?.type === 'sale' && (
        <Dialogue
          nomAccessible="Modifications non enregistrées"
          titre="Modifications non enregistrées"
          onFermer={() => setDialogue(null)}
          actions={
            <>
              <button type="button" className="bouton" onClick={() => setDialogue(null)}>
                Continuer la saisie
              </button>
              <button
                type="button"
                className="bouton bouton-danger"
                onClick={() => {
                  setDialogue(null);
                  setFicheAffichee(null);
                  abandonnerBrouillon();
                  afficherListe();
                }}
              >
                Abandonner
              </button>
              <button type="button" className="bouton bouton-principal" disabled={enCours} onClick={() => void enregistrer().then((ok) => ok || setDialogue(null))}>
                Enregistrer
              </button>
            </>
          }
        >
          <p>
            Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?
          </p>
        </Dialogue>
      )}
      {dialogue?.type === 'suppression' && (
        <Dialogue
          nomAccessible="Confirmer la suppression"
          titre="Confirmer la suppression"
          occupe={enCours}
          onFermer={() => setDialogue(null)}
          actions={
            <>
              <button type="button" className="bouton" disabled={enCours} onClick={() => setDialogue(null)}>
                Annuler
              </button>
              <button type="button" className="bouton bouton-danger" disabled={enCours} onClick={() => void confirmerSuppression(dialogue.ids)}>
                {enCours ? 'Suppression en cours…' : 'Confirmer la suppression'}
              </button>
            </>
          }
        >
          <p>
            Voulez-vous supprimer définitivement {dialogue.libelle} ? Cette opération est enregistrée dans le journal d'audit SHA-256.
          </p>
        </Dialogue>
      )}
      {dialogue?.type === 'actions' && (
        <Dialogue nomAccessible={`Actions — ${nomFiche(dialogue.fiche)}`} titre={nomFiche(dialogue.fiche)} onFermer={() => setDialogue(null)} className="feuille-actions">
          <div className="feuille-actions-liste">
            <button type="button" className="bouton" onClick={() => setDialogue(null)}>
              Retour
            </button>
            <button type="button" className="bouton" onClick={() => ouvrirFiche(dialogue.fiche)}>
              Ouvrir la fiche détaillée
            </button>
            {droits.peutEcrire && (
              <button type="button" className="bouton" onClick={() => modifier(dialogue.fiche)}>
                Modifier l'enregistrement
              </button>
            )}
            {documents.actionsLigne(dialogue.fiche, () => setDialogue(null))}
            {droits.peutSupprimer && (
              <button
                type="button"
                className="bouton bouton-danger"
                onClick={() => demanderSuppression([dialogue.fiche.id], nomFiche(dialogue.fiche))}
              >
                Supprimer
              </button>
            )}
            <button type="button" className="bouton" onClick={() => setDialogue(null)}>
              Fermer
            </button>
          </div>
        </Dialogue>
      )}
    </>
  );

  // Keyed so that it stays the same live region when the form or the sheet gives way to the list.
  const ligneMessage = (
    <LigneMessage key="message" message={message?.texte ?? ''} erreur={message?.erreur} onFermer={() => setMessage(null)} />
  );

  if (sousVue !== 'liste') {
    return (
      <section className="ecran-module" aria-label={module.nom}>
        {telephone ? (
          <div className="barre-sous-vue">
            <button type="button" className="bouton bouton-discret" onClick={quitterVersListe}>
              <Icone nom="chevron-gauche" taille={18} /> Retour
            </button>
            <h1 className="barre-sous-vue-titre">{titreSousVue}</h1>
            <button type="button" className="bouton bouton-discret" onClick={quitterVersListe}>
              {sousVue === 'formulaire' ? 'Annuler' : 'Fermer'}
            </button>
          </div>
        ) : (
          <div className="entete-module">
            <div>
              <p className="entete-module-nom">{module.nom}</p>
            </div>
            <button type="button" className="bouton" onClick={quitterVersListe}>
              <Icone nom="chevron-gauche" taille={18} /> Retour à la liste
            </button>
          </div>
        )}
        {ligneMessage}
        {sousVue === 'formulaire' ? (
          <VueFormulaire
            module={module}
            valeurs={calculees}
            erreurs={erreurs}
            devise={devise}
            paysCode={structure.paysCode}
            telephone={telephone}
            prefixeIds={idsChamps}
            edition={edition !== null}
            proposerFormation={!edition && !formation}
            enCours={enCours}
            onChange={changerValeur}
            onAnnuler={quitterVersListe}
            onEnregistrer={() => void enregistrer()}
            onFormation={onFormation}
            suggestions={suggestions}
          />
        ) : (
          ficheAffichee && (
            <VueFiche
              module={module}
              fiche={ficheAffichee}
              devise={devise}
              telephone={telephone}
              peutEcrire={droits.peutEcrire}
              peutSupprimer={droits.peutSupprimer}
              onModifier={() => modifier(ficheAffichee)}
              onSupprimer={() => demanderSuppression([ficheAffichee.id], `cette fiche (${module.objetCentral})`)}
              onWhatsApp={() => void partagerWhatsApp(ficheAffichee)}
              actionsDocuments={documents.actionsFiche(ficheAffichee)}
              complement={
                <FichesLiees
                  module={module}
                  fiche={ficheAffichee}
                  listes={referencees}
                  onOuvrir={onOuvrirAutreModule && ((moduleId, id) => onOuvrirAutreModule({ moduleId, type: 'fiche', id }))}
                />
              }
            />
          )
        )}
        {dialogues}
        {documents.apercu}
      </section>
    );
  }

  const tableTelephone = telephone && !modeAlignement;
  const outils = (
    <>
    {documents.outilsAvant}
    <button
      type="button"
      className={modeAlignement ? 'bouton choix-actif' : 'bouton'}
      aria-pressed={modeAlignement}
      title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
      onClick={basculerAlignement}
    >
      Alignement{nbReglages > 0 ? ` (${nbReglages})` : ''}
    </button>
    {documents.outilsApres}
    </>
  );

  // What both list tables take; each adds its own actions.
  const tableCommune = {
    module,
    fiches: affichees,
    devise,
    selection,
    onSelection: choisir,
    onToutSelectionner: toutSelectionner,
    triColonne: vue.triColonne,
    triSens: vue.triSens,
    onTri: trier,
    onOuvrir: ouvrirFiche,
  };

  return (
    <section className="ecran-module" aria-label={module.nom}>
      <div className="entete-module">
        <div>
          <h1 className="entete-module-titre">{module.nom}</h1>
          <p className="entete-module-compte" aria-live="polite">
            {texteCompte(affichees, droits.peutEcrire)}
          </p>
        </div>
      </div>

      {telephone ? (
        <div className="outils-module">
          <button type="button" className="bouton" aria-expanded={outilsOuverts} onClick={() => setOutilsOuverts((o) => !o)}>
            Outils {outilsOuverts ? '▴' : '▾'}
          </button>
          {outilsOuverts && <div className="tiroir-outils">{outils}</div>}
        </div>
      ) : (
        <div className="outils-module">{outils}</div>
      )}

      {ligneMessage}

      {offre && onOuvrirAutreModule && (
        <BandeauEncaissement
          offre={offre}
          devise={devise}
          onIgnorer={() => setOffre(null)}
          onAccepter={() => {
            setOffre(null);
            onOuvrirAutreModule(demandeEncaissement(offre));
          }}
        />
      )}

      {modeAlignement && (
        <BarreAlignement
          module={module}
          preferences={preferences}
          cible={cible}
          portee={portee}
          onPortee={setPortee}
          onHorizontal={(h) => appliquerStyle({ h })}
          onVertical={(v) => appliquerStyle({ v })}
          onMarges={(d: Densite) => (cible ? appliquerStyle({ pad: d }) : sauverPreferences(changerDensite(preferences, d)))}
          onReinitialiser={() => setPreferences(reinitialiserTableau(module.id))}
        />
      )}

      <div className="indicateurs-module">
        {indicateurs.map((ind) => (
          <div className="carte-indicateur" key={ind.libelle}>
            <span className="carte-indicateur-libelle">{ind.libelle}</span>
            <strong className="carte-indicateur-valeur">{ind.montant ? <TexteMontant texte={ind.texte} /> : ind.texte}</strong>
          </div>
        ))}
      </div>

      <div className="barre-recherche" role="search">
        <span className="barre-recherche-champ">
          <Icone nom="recherche" taille={18} />
          <input
            type="search"
            placeholder="Rechercher…"
            aria-label={`Rechercher dans ${module.nom}`}
            value={vue.recherche}
            onChange={(e) => changerVue({ recherche: e.target.value })}
          />
        </span>
        {champStatut && (
          <select aria-label="Filtrer par statut" value={vue.filtreStatut} onChange={(e) => changerVue({ filtreStatut: e.target.value })}>
            <option value="TOUS">Tous</option>
            {(champStatut.options ?? []).map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
          </select>
        )}
        {droits.peutEcrire && (
          <button type="button" className="bouton bouton-principal bouton-ajouter" aria-label={`Ajouter ${module.objetCentral}`} onClick={nouveau}>
            +
          </button>
        )}
      </div>

      {selection.size > 0 && (
        <div className="barre-selection">
          {droits.peutSupprimer && (
            <button
              type="button"
              className="bouton bouton-danger"
              onClick={() => demanderSuppression([...selection], `${selection.size} élément(s) sélectionné(s)`)}
            >
              Supprimer ({selection.size})
            </button>
          )}
          {documents.boutonSelection}
        </div>
      )}

      {chargement ? (
        <p className="etat-liste" role="status">
          Chargement des données locales...
        </p>
      ) : affichees.length === 0 ? (
        fiches.length === 0 ? (
          <div className="etat-liste">
            <p>Aucun élément enregistré dans {module.nom}.</p>
            {droits.peutEcrire && (
              <button type="button" className="bouton bouton-principal" onClick={nouveau}>
                Créer le premier élément
              </button>
            )}
          </div>
        ) : (
          <div className="etat-liste">
            <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
            <button type="button" className="bouton" onClick={() => changerVue({ recherche: '', filtreStatut: 'TOUS' })}>
              Effacer les filtres
            </button>
          </div>
        )
      ) : tableTelephone ? (
        <TableTelephone
          {...tableCommune}
          onActions={(f) => setDialogue({ type: 'actions', fiche: f })}
        />
      ) : (
        <TableLarge
          {...tableCommune}
          peutEcrire={droits.peutEcrire}
          onAnnulerTri={annulerTri}
          onModifier={modifier}
          modeAlignement={modeAlignement}
          preferences={preferences}
          cible={cible}
          onCibler={cibler}
        />
      )}
      {dialogues}
      {documents.apercu}
    </section>
  );
}
