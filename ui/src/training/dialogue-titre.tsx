// "Titre officiel KORVEL": the certificate or diploma drawn on screen as white
// paper (in both themes), with the button that produces the PDF file.
import { useState } from 'react';
import { Dialogue } from '../ui/dialogue';
import { LigneMessage } from '../ui/ligne-message';
import { EDITEUR, LOGICIEL, MEDIAS_EDITEUR } from './editeur';
import { intituleTitre, titreFormationPdf, type TitreFormation } from './titre-pdf';

/** Sentence of the on-screen rendering (the PDF words it at more length). */
export function declarationEcran(t: TitreFormation): string {
  return t.genre === 'diplome'
    ? `${EDITEUR.nom} certifie que ${t.apprenant} a réussi l'intégralité des 5 modules de formation à l'utilisation de ${LOGICIEL.nom}.`
    : `${EDITEUR.nom} certifie que ${t.apprenant} a réussi le module « ${t.module} » de ${LOGICIEL.nom} avec la note vérifiée de ${t.note}/20.`;
}

const media = (chemin: string) => new URL(chemin, document.baseURI).href;

export interface ProprietesDialogueTitre {
  titre: TitreFormation;
  onFermer: () => void;
  /** Produces and saves the PDF; the real one unless a test gives another. */
  produire?: typeof titreFormationPdf;
}

export function DialogueTitre({ titre: t, onFermer, produire = titreFormationPdf }: ProprietesDialogueTitre) {
  const [enCours, setEnCours] = useState(false);
  const [resultat, setResultat] = useState<{ message: string; erreur: boolean } | null>(null);

  const telecharger = async () => {
    setEnCours(true);
    setResultat(null);
    const r = await produire(t.genre, t.apprenant, t.module, t.note, t.dateReussite, t.dateDelivrance, t.reference);
    setEnCours(false);
    setResultat({ message: r.message, erreur: !r.ok });
  };

  return (
    <Dialogue
      nomAccessible="Titre officiel KORVEL"
      titre={t.genre === 'diplome' ? 'Diplôme officiel KORVEL' : 'Certificat de réussite KORVEL'}
      onFermer={onFermer}
      occupe={enCours}
      className="dialogue-titre-formation"
      actions={
        <>
          <button type="button" className="bouton bouton-principal" disabled={enCours} aria-busy={enCours || undefined} onClick={telecharger}>
            {enCours ? 'Création du PDF…' : 'Télécharger en PDF officiel'}
          </button>
          <button type="button" className="bouton" disabled={enCours} onClick={onFermer}>
            Fermer
          </button>
        </>
      }
    >
      <LigneMessage message={resultat?.message ?? ''} erreur={resultat?.erreur} onFermer={() => setResultat(null)} />
      <article className="titre-papier" aria-label={intituleTitre(t.genre)}>
        <div className="titre-bande" aria-hidden="true" />
        <header className="titre-entete">
          <div className="titre-editeur">
            <strong>{EDITEUR.nom}</strong>
            <em>{EDITEUR.slogan}</em>
            <span>{EDITEUR.contact}</span>
          </div>
          <img className="titre-logo" src={media(MEDIAS_EDITEUR.logo)} alt="Logo officiel KORVEL" />
          <div className="titre-references">
            <strong>Réf. : {t.reference}</strong>
            <span>Réussite : {t.dateReussite}</span>
            <span>Délivré le : {t.dateDelivrance}</span>
          </div>
        </header>
        <div className="titre-double-filet" aria-hidden="true" />
        <p className="titre-intitule">{intituleTitre(t.genre)}</p>
        <p className="titre-decerne">Décerné à</p>
        <p className="titre-apprenant">{t.apprenant}</p>
        <p className="titre-declaration">{declarationEcran(t)}</p>
        <div className="titre-signature">
          <span className="titre-lieu">
            Fait à {EDITEUR.villeSignature}, le {t.dateDelivrance}
          </span>
          <span className="titre-pour">POUR {EDITEUR.nom}</span>
          <span className="titre-fonction">Le Manager</span>
          <span className="titre-visuels">
            <img src={media(MEDIAS_EDITEUR.signature)} alt={`Signature de ${EDITEUR.manager}`} className="titre-signature-image" />
            <img src={media(MEDIAS_EDITEUR.cachet)} alt="Cachet officiel KORVEL" className="titre-cachet" />
          </span>
          <span className="titre-filet-or" aria-hidden="true" />
          <span className="titre-manager">{EDITEUR.manager}</span>
        </div>
      </article>
    </Dialogue>
  );
}
