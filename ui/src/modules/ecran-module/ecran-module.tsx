// Generic screen of one workshop module: the searchable list with its
// indicators, the create/edit form and the read-only record sheet. The list,
// the form and the alignment mode keep their state in their own hooks; this
// screen moves between the three views and runs the writes.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { DefinitionModule, Valeurs } from '../../core/modules/types';
import type { Fiche } from '../../core/types-base';
import { baseLocale } from '../../core/base-locale';
import { sourceLocale } from '../../core/source/source-locale';
import type { SourceFiches } from '../../core/source/source';
import { droitsDuRole, type Role } from '../../core/roles';
import type { Structure } from '../../core/structure';
import { LigneMessage } from '../../ui/ligne-message';
import { ouvrirWhatsApp } from '../../platform/whatsapp';
import {
  ActionsDocumentsFiche,
  ActionsDocumentsLigne,
  ApercuDocuments,
  BoutonPdfSelection,
  OrientationListe,
  OutilsDocumentsListe,
  useDocumentsModule,
} from '../../documents/documents-module';
import { BoutonsCsv, useCsvModule } from '../csv/boutons-csv';
import { libelleFiche, texteWhatsAppFiche } from './presentation-liste';
import { useTelephone } from '../../ui/disposition';
import { VueFormulaire } from './vue-formulaire';
import { VueFiche } from './vue-fiche';
import { useListeModule } from './etat-liste';
import { useFormulaireModule } from './etat-formulaire';
import { useAlignement } from './etat-alignement';
import { DialoguesModule, type DialogueOuvert } from './dialogues-module';
import { EnteteSousVue } from './entete-sous-vue';
import { CorpsListe, EnteteListe } from './vue-liste';
import { prendreOuverture, type DemandeOuverture } from '../liens/ouverture-demandee';
import { TABLE_COMMANDES, demandeEncaissement, offreEncaissement, type OffreEncaissement } from '../liens/offre-encaissement';
import { BandeauEncaissement } from '../liens/bandeau-encaissement';
import { suggestionsReferences, useFichesReferencees } from '../liens/fiches-referencees';
import { FichesLiees } from '../liens/fiche-liee';
import './ecran-module.css';

export { oublierEtatsVues } from './etat-liste';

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

type Message = { texte: string; erreur: boolean };

const REFUS = {
  creation: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  modification: "Rôle Lecteur : la modification n'est pas autorisée.",
  enregistrement: 'Rôle Lecteur : enregistrement refusé (lecture seule).',
  suppression: "Votre rôle ne permet pas la suppression d'enregistrements.",
};

export function EcranModule({
  module,
  utilisateur,
  role,
  devise,
  structure,
  formation,
  onSale,
  onSousVue,
  onFormation,
  onDonneesChangees,
  source: sourceDonnee,
  onOuvrirAutreModule,
}: ProprietesEcranModule) {
  const source = sourceDonnee ?? sourceLocale(baseLocale());
  const droits = droitsDuRole(role);
  const telephone = useTelephone();

  const [sousVue, setSousVue] = useState<SousVue>('liste');
  const [ficheAffichee, setFicheAffichee] = useState<Fiche | null>(null);
  const [message, setMessage] = useState<Message | null>(null);
  const [dialogue, setDialogue] = useState<DialogueOuvert>(null);
  const [outilsOuverts, setOutilsOuverts] = useState(false);
  const [enCours, setEnCours] = useState(false);
  const [offre, setOffre] = useState<OffreEncaissement | null>(null);

  const informer = (texte: string, erreur = false) => setMessage({ texte, erreur });
  const nomFiche = (f: Fiche) => libelleFiche(f) || `cette fiche (${module.objetCentral})`;

  const liste = useListeModule({
    module,
    source,
    formation,
    devise,
    surListe: sousVue === 'liste',
    informer,
    // A sheet on screen shows the record as it now stands.
    apresLecture: (l) => setFicheAffichee((f) => (f ? (l.find((x) => x.id === f.id) ?? f) : f)),
  });
  const formulaire = useFormulaireModule(module, formation);
  const alignement = useAlignement(module);
  const { recharger } = liste;

  // The controller hears of changes only: its callbacks may be new on every render.
  const rappels = useRef({ onSale, onSousVue, onDonneesChangees });
  rappels.current = { onSale, onSousVue, onDonneesChangees };
  const saleSignale = formulaire.sale && sousVue === 'formulaire';
  useEffect(() => rappels.current.onSousVue(sousVue), [sousVue]);
  useEffect(() => rappels.current.onSale(saleSignale), [saleSignale]);

  // A sheet or a prefilled form asked for by another screen, applied once the list is read.
  const appliquerDemandeRef = useRef(async (_d: DemandeOuverture) => {});
  const reinitialiserRef = useRef(() => {});
  reinitialiserRef.current = () => {
    liste.reinitialiser();
    formulaire.reinitialiser();
    alignement.reinitialiser();
    setSousVue('liste');
    setFicheAffichee(null);
    setMessage(null);
    setDialogue(null);
    setOutilsOuverts(false);
    setOffre(null);
  };
  // Opening a module or switching training mode starts again from its list.
  useLayoutEffect(() => {
    reinitialiserRef.current();
    // Another screen may have asked for a record's sheet or a prefilled form.
    const demande = prendreOuverture(module.id);
    void recharger().then(() => demande && void appliquerDemandeRef.current(demande));
  }, [module, formation, recharger]);

  const afficherListe = () => {
    liste.preparerRetour();
    setSousVue('liste');
    formulaire.fermer();
  };

  const ouvrirFormulaire = () => {
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  };

  // ——— Form ———
  const nouveau = () => {
    if (!droits.peutEcrire) return informer(REFUS.creation, true);
    setMessage(null);
    liste.memoriserDefilement();
    formulaire.nouveau();
    ouvrirFormulaire();
  };

  const modifier = (f: Fiche) => {
    if (!droits.peutEcrire) return informer(REFUS.modification, true);
    setMessage(null);
    if (sousVue === 'liste') liste.memoriserDefilement();
    formulaire.modifier(f);
    setDialogue(null);
    ouvrirFormulaire();
  };

  const referencees = useFichesReferencees(module, source, formation);
  const suggestions = useMemo(() => suggestionsReferences(module, referencees), [module, referencees]);

  const enregistrer = async (): Promise<boolean> => {
    if (!droits.peutEcrire) {
      informer(REFUS.enregistrement, true);
      return false;
    }
    if (enCours || !formulaire.valider()) return false;
    const { edition } = formulaire;
    const fiche: Valeurs = { ...formulaire.calculees, est_exemple: false };
    const avant = edition ? liste.fiches.find((f) => f.id === edition.id) : null;
    if (edition) fiche.id = edition.id;
    else delete fiche.id;
    setEnCours(true);
    const r = await source.ecrire(module.table, fiche, {
      utilisateur,
      formation,
      versionBase: edition?.version,
      ficheDepart: edition?.depart,
    });
    if (!r.ok) {
      setEnCours(false);
      informer(r.message || 'Enregistrement non appliqué.', true);
      // On a phone, a record changed on the principal meanwhile: the change now
      // waits in the conflict dialog, so the form gives way to the list.
      if (r.conflit) {
        setDialogue(null);
        formulaire.abandonnerBrouillon();
        afficherListe();
      }
      return false;
    }
    formulaire.enregistre();
    setOffre(module.table === TABLE_COMMANDES && onOuvrirAutreModule ? offreEncaissement(avant, r.fiche) : null);
    informer(r.message || (edition ? 'Modifications enregistrées.' : 'Enregistrement créé avec succès.'));
    setDialogue(null);
    // The form stays up until the list has the record: saving stays off until
    // it is gone, or a second press would write the record again.
    await recharger();
    setEnCours(false);
    rappels.current.onDonneesChangees();
    afficherListe();
    return true;
  };

  /** Leaves the form or the sheet, asking first when the form holds unsaved changes. */
  const quitterVersListe = () => {
    if (sousVue === 'formulaire' && formulaire.sale) {
      setDialogue({ type: 'sale' });
      return;
    }
    setFicheAffichee(null);
    afficherListe();
  };

  // ——— Sheet ———
  const ouvrirFiche = (f: Fiche) => {
    setMessage(null);
    liste.memoriserDefilement();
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
      else informer('Cette fiche n’existe plus\u00a0: elle a peut-être été supprimée.', true);
      return;
    }
    if (!droits.peutEcrire) return informer(REFUS.creation, true);
    formulaire.nouveau(d.valeurs);
    ouvrirFormulaire();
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
    liste.deselectionner(ids);
    if (ficheAffichee && ids.includes(ficheAffichee.id)) {
      setFicheAffichee(null);
      afficherListe();
    }
    await recharger();
    rappels.current.onDonneesChangees();
    informer(`${ids.length} élément(s) supprimé(s) définitivement.`);
  };

  // ——— Documents and CSV ———
  const apresEcritureExterne = async () => {
    await recharger();
    rappels.current.onDonneesChangees();
  };
  const csv = useCsvModule({
    module,
    affichees: liste.affichees,
    peutEcrire: droits.peutEcrire,
    informer,
    // A record the other side declines is skipped; a failure stops the import.
    ecrire: async (f) => {
      const r = await source.ecrire(module.table, f, { utilisateur, formation });
      if (!r.ok && !r.refus) throw new Error(r.message);
      return r;
    },
    // Undoing an import deletes: only where deleting is allowed.
    supprimer: droits.peutSupprimer ? (ids) => source.supprimer(module.table, ids, { utilisateur }) : undefined,
    apresImport: apresEcritureExterne,
  });
  const documents = useDocumentsModule({
    module,
    structure,
    affichees: liste.affichees,
    selection: liste.selection,
    preferences: alignement.preferences,
    formation,
    telephone,
    occupeAilleurs: csv.occupe,
    message: message?.texte,
    informer,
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
  // The message line keeps its place (second) and its key in every view, so
  // that it stays the same live region when the form or the sheet gives way to the list.
  const ligneMessage = (
    <LigneMessage key="message" message={message?.texte ?? ''} erreur={message?.erreur} onFermer={() => setMessage(null)} />
  );
  const dialogues = (
    <DialoguesModule
      dialogue={dialogue}
      enCours={enCours}
      peutEcrire={droits.peutEcrire}
      peutSupprimer={droits.peutSupprimer}
      nomFiche={nomFiche}
      onFermer={() => setDialogue(null)}
      onAbandonner={() => {
        setDialogue(null);
        setFicheAffichee(null);
        formulaire.abandonnerBrouillon();
        afficherListe();
      }}
      onEnregistrer={() => void enregistrer().then((ok) => ok || setDialogue(null))}
      onConfirmerSuppression={(ids) => void confirmerSuppression(ids)}
      onOuvrirFiche={ouvrirFiche}
      onModifier={modifier}
      onDemanderSuppression={demanderSuppression}
      actionsDocuments={(f) => <ActionsDocumentsLigne documents={documents} fiche={f} fermer={() => setDialogue(null)} />}
    />
  );

  if (sousVue !== 'liste') {
    const { edition } = formulaire;
    return (
      <section className="ecran-module" aria-label={module.nom}>
        <EnteteSousVue
          module={module}
          telephone={telephone}
          titre={
            sousVue === 'formulaire'
              ? `${edition ? 'Modifier' : 'Nouveau'} · ${module.objetCentral}`
              : `Fiche · ${module.objetCentral}`
          }
          formulaire={sousVue === 'formulaire'}
          onRetour={quitterVersListe}
        />
        {ligneMessage}
        {sousVue === 'formulaire' ? (
          <VueFormulaire
            module={module}
            valeurs={formulaire.calculees}
            erreurs={formulaire.erreurs}
            devise={devise}
            paysCode={structure.paysCode}
            telephone={telephone}
            prefixeIds={formulaire.prefixeIds}
            edition={edition !== null}
            proposerFormation={!edition && !formation}
            enCours={enCours}
            onChange={formulaire.changerValeur}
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
              actionsDocuments={<ActionsDocumentsFiche documents={documents} fiche={ficheAffichee} />}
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
        <ApercuDocuments documents={documents} />
      </section>
    );
  }

  const nbReglages = alignement.nombreReglages;
  const outils = (
    <>
      <BoutonsCsv csv={csv} occupe={csv.occupe || documents.occupeIci} />
      <OrientationListe documents={documents} />
      <button
        type="button"
        className={alignement.actif ? 'bouton choix-actif' : 'bouton'}
        aria-pressed={alignement.actif}
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        onClick={() => {
          setOutilsOuverts(false);
          alignement.basculer(liste.affichees[0]);
        }}
      >
        Alignement{nbReglages > 0 ? ` (${nbReglages})` : ''}
      </button>
      <OutilsDocumentsListe documents={documents} />
    </>
  );

  return (
    <section className="ecran-module" aria-label={module.nom}>
      <EnteteListe
        module={module}
        affichees={liste.affichees}
        apercu={liste.apercu}
        peutEcrire={droits.peutEcrire}
        telephone={telephone}
        outils={outils}
        outilsOuverts={outilsOuverts}
        onOutils={() => setOutilsOuverts((o) => !o)}
      />
      {ligneMessage}
      <CorpsListe
        module={module}
        devise={devise}
        telephone={telephone}
        peutEcrire={droits.peutEcrire}
        peutSupprimer={droits.peutSupprimer}
        liste={liste}
        alignement={alignement}
        bandeau={
          offre &&
          onOuvrirAutreModule && (
            <BandeauEncaissement
              offre={offre}
              devise={devise}
              onIgnorer={() => setOffre(null)}
              onAccepter={() => {
                setOffre(null);
                onOuvrirAutreModule(demandeEncaissement(offre));
              }}
            />
          )
        }
        actionsSelection={<BoutonPdfSelection documents={documents} />}
        onNouveau={nouveau}
        onOuvrir={ouvrirFiche}
        onModifier={modifier}
        onActions={(f) => setDialogue({ type: 'actions', fiche: f })}
        onDemanderSuppression={demanderSuppression}
      />
      {dialogues}
      <ApercuDocuments documents={documents} />
    </section>
  );
}
