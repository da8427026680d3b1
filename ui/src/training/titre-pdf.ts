// Certificate and diploma as an A4 portrait PDF: band, maker header, double
// rule, title, learner, statement, summary table, signature block, footer.
// The page description is pure data; the engine loads on the first title.
import type { Content, TDocumentDefinitions } from 'pdfmake/interfaces';
import { pdfBase64 } from '../documents/pdf/moteur-pdf';
import { enregistrerFichier, type ResultatFichier } from '../platform/enregistrer-fichier';
import { EDITEUR, LOGICIEL, SEUIL_REUSSITE } from './editeur';
import { chargerImagesEditeur, type ImagesEditeur } from './medias-editeur';

export type GenreTitre = 'certificat' | 'diplome';

export interface TitreFormation {
  genre: GenreTitre;
  apprenant: string;
  /** Module name; unused by the diploma. */
  module: string;
  note: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

const COULEURS = {
  bleu: '#1D3F91',
  or: '#E8A808',
  texte: '#111318',
  meta: '#334155',
  signature: '#475569',
  attenue: '#5A6070',
  filet: '#94A3B8',
  fondLibelle: '#F8FAFC',
} as const;

const LARGEUR_UTILE = 523;
const RETRAIT = 24;

export const nomFichierTitre = (genre: GenreTitre, reference: string): string =>
  `${genre === 'diplome' ? 'Diplome' : 'Certificat'}-KORVEL-${reference}.pdf`;

export const intituleTitre = (genre: GenreTitre): string =>
  genre === 'diplome' ? 'DIPLÔME OFFICIEL KORVEL DE FIN DE FORMATION' : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE';

const applicationVersion = `${LOGICIEL.nom} (v${LOGICIEL.version})`;

export function declarationPdf(t: TitreFormation): string {
  return t.genre === 'diplome'
    ? `${EDITEUR.nom} certifie que ${t.apprenant} a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier ${applicationVersion}.`
    : `${EDITEUR.nom} certifie que ${t.apprenant} a réussi avec succès le module « ${t.module} » de la formation officielle à l'utilisation de ${LOGICIEL.nom}, avec la note vérifiée de ${t.note}/20 (seuil requis : ${SEUIL_REUSSITE}/20).`;
}

/** Rows of the summary table, label then value. */
export function lignesRecapitulatif(t: TitreFormation): [string, string][] {
  return [
    ['Application métier', applicationVersion],
    t.genre === 'diplome'
      ? ['Parcours validé', 'Intégralité des 5 modules métier']
      : ['Module validé', `${t.module} — Note ${t.note}/20`],
    ['Date de réussite / Date de délivrance', `${t.dateReussite} / ${t.dateDelivrance}`],
  ];
}

function entete(t: TitreFormation, images: ImagesEditeur): Content {
  return {
    columns: [
      {
        width: '*',
        stack: [
          { text: EDITEUR.nom, fontSize: 16, bold: true, color: COULEURS.bleu },
          { text: EDITEUR.slogan, fontSize: 8.5, italics: true, color: COULEURS.signature, margin: [0, 2, 0, 0] },
          { text: EDITEUR.contact, fontSize: 8.5, color: COULEURS.meta, margin: [0, 2, 0, 0] },
        ],
      },
      images.logo ? { width: 130, image: images.logo, fit: [120, 60], alignment: 'center' } : { width: 130, text: '' },
      {
        width: '*',
        alignment: 'right',
        stack: [
          { text: `Réf. : ${t.reference}`, fontSize: 9, bold: true },
          { text: `Réussite : ${t.dateReussite}`, fontSize: 8.5, color: COULEURS.meta, margin: [0, 2, 0, 0] },
          { text: `Délivré le : ${t.dateDelivrance}`, fontSize: 8.5, color: COULEURS.meta, margin: [0, 2, 0, 0] },
        ],
      },
    ],
    columnGap: 8,
    margin: [0, 0, 0, 14],
  } as Content;
}

function tableau(t: TitreFormation): Content {
  return {
    table: {
      widths: ['*', '*'],
      body: lignesRecapitulatif(t).map(([libelle, valeur]) => [
        { text: libelle, bold: true, fillColor: COULEURS.fondLibelle },
        { text: valeur },
      ]),
    },
    layout: {
      hLineWidth: () => 0.75,
      vLineWidth: () => 0.75,
      hLineColor: () => COULEURS.filet,
      vLineColor: () => COULEURS.filet,
      paddingLeft: () => 8,
      paddingRight: () => 8,
      paddingTop: () => 6,
      paddingBottom: () => 6,
    },
    margin: [RETRAIT, 0, RETRAIT, 28],
  } as Content;
}

function signature(t: TitreFormation, images: ImagesEditeur): Content {
  const visuels: Content[] = [];
  if (images.signature) visuels.push({ width: 'auto', stack: [{ image: images.signature, fit: [118, 76] }] } as Content);
  if (images.cachet) visuels.push({ width: 'auto', stack: [{ image: images.cachet, fit: [94, 94] }] } as Content);
  return {
    unbreakable: true,
    columns: [
      { width: '*', text: '' },
      {
        width: 270,
        alignment: 'center',
        stack: [
          { text: `Fait à ${EDITEUR.villeSignature}, le ${t.dateDelivrance}`, fontSize: 9, color: COULEURS.signature },
          { text: `POUR ${EDITEUR.nom}`, fontSize: 8.5, bold: true, color: COULEURS.bleu, margin: [0, 4, 0, 0] },
          { text: 'Le Manager', fontSize: 12, bold: true, margin: [0, 2, 0, 4] },
          { columns: [{ width: '*', text: '' }, ...visuels, { width: '*', text: '' }], columnGap: 10 },
          { canvas: [{ type: 'line', x1: 20, y1: 0, x2: 250, y2: 0, lineWidth: 1.2, lineColor: COULEURS.or }], margin: [0, 4, 0, 4] },
          { text: EDITEUR.manager, fontSize: 11.5, bold: true, color: COULEURS.bleu },
        ],
      },
    ],
  } as Content;
}

export function definitionTitrePdf(t: TitreFormation, images: ImagesEditeur = {}): TDocumentDefinitions {
  const contenu: Content[] = [
    {
      canvas: [
        { type: 'rect', x: 0, y: 0, w: 390, h: 8, color: COULEURS.bleu },
        { type: 'rect', x: 390, y: 0, w: 133, h: 8, color: COULEURS.or },
      ],
      margin: [0, 0, 0, 16],
    },
    entete(t, images),
    {
      canvas: [
        { type: 'line', x1: 0, y1: 0, x2: LARGEUR_UTILE, y2: 0, lineWidth: 1.8, lineColor: COULEURS.bleu },
        { type: 'line', x1: 0, y1: 3, x2: LARGEUR_UTILE, y2: 3, lineWidth: 0.9, lineColor: COULEURS.or },
      ],
      margin: [0, 0, 0, 26],
    },
    { text: intituleTitre(t.genre), alignment: 'center', fontSize: 17, bold: true, color: COULEURS.bleu, margin: [0, 0, 0, 14] },
    { text: 'Décerné à', alignment: 'center', fontSize: 11, color: COULEURS.attenue },
    { text: t.apprenant, alignment: 'center', fontSize: 20, bold: true, margin: [0, 2, 0, 18] },
    { text: declarationPdf(t), alignment: 'center', fontSize: 11.5, lineHeight: 1.5, margin: [RETRAIT, 0, RETRAIT, 24] },
    tableau(t),
    signature(t, images),
  ];
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [36, 32, 36, 40],
    info: { title: intituleTitre(t.genre), author: EDITEUR.nom, creator: LOGICIEL.nom, producer: LOGICIEL.nom },
    defaultStyle: { font: 'Roboto', fontSize: 10, color: COULEURS.texte },
    content: contenu,
    footer: (page: number, pages: number) =>
      ({
        columns: [
          {
            width: '*',
            fontSize: 7.5,
            color: COULEURS.attenue,
            // The blank bold italic run makes the file embed the whole Roboto family.
            text: [`${EDITEUR.nom} · ${EDITEUR.slogan} · ${EDITEUR.contact}`, { text: ' ', italics: true, bold: true }],
          },
          { width: 'auto', text: `Réf. ${t.reference} · Page ${page} / ${pages}`, alignment: 'right', fontSize: 7.5, color: COULEURS.attenue },
        ],
        columnGap: 12,
        margin: [36, 10, 36, 0],
      }) as Content,
  };
}

export const messageNoteInsuffisante = (note: number): string =>
  `Certificat indisponible\u00a0: la note de ${note}/20 n’atteint pas le seuil de ${SEUIL_REUSSITE}/20.`;

export interface OptionsTitre {
  images?: ImagesEditeur;
  enregistrer?: typeof enregistrerFichier;
}

/**
 * Produces the certificate or diploma and saves it without opening it. A
 * certificate is refused below the pass mark, whatever the caller holds.
 */
export async function titreFormationPdf(
  genre: GenreTitre,
  apprenant: string,
  module: string,
  note: number,
  dateReussite: string,
  dateDelivrance: string,
  reference: string,
  options: OptionsTitre = {},
): Promise<ResultatFichier> {
  if (genre === 'certificat' && !(Number.isFinite(note) && note >= SEUIL_REUSSITE)) {
    return { ok: false, message: messageNoteInsuffisante(note) };
  }
  const titre: TitreFormation = { genre, apprenant, module, note, dateReussite, dateDelivrance, reference };
  try {
    const images = options.images ?? (await chargerImagesEditeur());
    const contenu = await pdfBase64(definitionTitrePdf(titre, images));
    return await (options.enregistrer ?? enregistrerFichier)(nomFichierTitre(genre, reference), 'application/pdf', contenu, false);
  } catch (e) {
    return { ok: false, message: `Échec de création du PDF\u00a0: ${e instanceof Error ? e.message : String(e)}` };
  }
}
