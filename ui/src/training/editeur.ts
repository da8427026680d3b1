// The maker's own data, printed on certificates and diplomas and shown by the
// help and about screens. One place, so a change of number or address is one
// edit. The images are drawn from the SVG files beside their PNG copies
// (scripts/medias-editeur.mjs renders the PNGs the PDF files embed).

export const EDITEUR = Object.freeze({
  nom: 'KORVEL',
  slogan: "Logiciels d'atelier fiables, même sans Internet",
  /** WhatsApp support number, shown in bold by the help and about screens. */
  assistance: '+242 06 418 27 53',
  /** Contact line under the maker's name on titles. */
  contact: 'Assistance WhatsApp : +242 06 418 27 53',
  portail: 'https://www.korvel-logiciels.cg',
  manager: 'Clarisse Ngoma-Bakala',
  villeSignature: 'Brazzaville',
});

/** The application the titles certify; kept here so training needs nothing from the shell. */
export const LOGICIEL = Object.freeze({
  nom: 'KORVEL Vestora',
  version: '1.0.1',
  codeProduit: 'VST',
  finalite:
    'Pilotez hors ligne votre atelier de couture sur mesure pour femmes et enfants : commandes de tenues et essayages, carnet de mesures clientes, catalogue modèles et tarifs, stocks tissus et mercerie, et caisse atelier.',
});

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
