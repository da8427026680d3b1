// About screen: the application, its version and purpose, and its maker.
import { EDITEUR, LOGICIEL, MEDIAS_EDITEUR } from './editeur';
import './aide.css';

const media = (chemin: string) => new URL(chemin, document.baseURI).href;

export function EcranAPropos() {
  return (
    <section className="ecran-apropos" aria-labelledby="titre-apropos">
      <div className="apropos-entete">
        <img className="apropos-icone" src={media(MEDIAS_EDITEUR.iconeApplication)} alt={`Logo HDR ${LOGICIEL.nom}`} />
        <span className="apropos-puce-logo">
          <img src={media(MEDIAS_EDITEUR.logo)} alt="Logo officiel KORVEL" />
        </span>
        <div>
          <h1 id="titre-apropos">À propos — {LOGICIEL.nom}</h1>
          <p className="apropos-version">Version publique {LOGICIEL.version}</p>
        </div>
      </div>
      <p>{LOGICIEL.finalite}</p>
      <p className="apropos-lignes">
        <span>
          <strong>Version publique :</strong> {LOGICIEL.version}
        </span>
        <span>
          <strong>Assistance officielle KORVEL (WhatsApp) :</strong> {EDITEUR.assistance}
        </span>
        <span>
          <strong>Portail officiel :</strong> {EDITEUR.portail}
        </span>
      </p>
      <hr />
      <div className="apropos-editeur">
        <p className="apropos-editeur-titre">Éditeur officiel</p>
        <p className="apropos-slogan">
          <em>{EDITEUR.slogan}</em>
        </p>
        <div className="apropos-signature">
          <span className="apropos-pour">POUR {EDITEUR.nom}</span>
          <span className="apropos-fonction">Le Manager</span>
          <span className="apropos-visuels">
            <img className="apropos-signature-image" src={media(MEDIAS_EDITEUR.signature)} alt={`Signature de ${EDITEUR.manager}`} />
            <img className="apropos-cachet" src={media(MEDIAS_EDITEUR.cachet)} alt="Cachet officiel KORVEL" />
          </span>
          <span className="apropos-filet" aria-hidden="true" />
          <span className="apropos-manager">{EDITEUR.manager}</span>
        </div>
      </div>
    </section>
  );
}
