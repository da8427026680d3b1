// The maker's own data, printed on certificates and diplomas and shown by the
// help and about screens. One place, so a change of number or address is one
// edit. The images are drawn from the SVG files beside their PNG copies
// (scripts/medias-editeur.mjs renders the PNGs the PDF files embed).
import { APPLICATION } from '../core/application';

export const EDITEUR = Object.freeze({
  nom: 'KORVEL',
  slogan: 'Logiciels d’atelier fiables, même sans Internet',
  /** WhatsApp support number, shown in bold by the help and about screens. */
  assistance: '+242 06 418 27 53',
  /** Contact line under the maker's name on titles. */
  contact: 'Assistance WhatsApp\u00a0: +242 06 418 27 53',
  portail: 'https://www.korvel-logiciels.cg',
  manager: 'Clarisse Ngoma-Bakala',
  villeSignature: 'Brazzaville',
});

/** The application the titles certify. */
export const LOGICIEL = APPLICATION;

/** Public files, relative to the page. */
export const MEDIAS_EDITEUR = Object.freeze({
  logo: 'medias/editeur/logo-korvel.svg',
  signature: 'medias/editeur/signature-manager.svg',
  cachet: 'medias/editeur/cachet-korvel.svg',
  logoPng: 'medias/editeur/logo-korvel.png',
  signaturePng: 'medias/editeur/signature-manager.png',
  cachetPng: 'medias/editeur/cachet-korvel.png',
  iconeApplication: 'medias/logos/logo-vestora-hdr.svg',
});

export const SEUIL_REUSSITE = 14;
