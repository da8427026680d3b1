// PDF export of an assembled document, and the blank entry form of a module.
import type { Structure } from '../../core/structure';
import type { DefinitionModule } from '../../core/modules/types';
import { dateDuJour } from '../../platform/horloge';
import type { DocumentAssemble } from '../document';
import { enregistrerFichier, type ResultatFichier } from '../../platform/enregistrer-fichier';
import { orientationDe, orientationOuPortrait, profilPage, type Orientation } from '../preferences-documents';
import { rendreSurPlace } from './rendu-pdf';
import { creerTravailleurPdf, renduParTravailleur } from './travailleur-pdf';

export const TYPE_PDF = 'application/pdf';

const IMAGES = ['logoDataUrl', 'signatureDataUrl', 'cachetDataUrl'] as const;

function octetsDebut(dataUrl: string): Uint8Array {
  const b64 = dataUrl.slice(dataUrl.indexOf(',') + 1, dataUrl.indexOf(',') + 1 + 24);
  try {
    return Uint8Array.from(atob(b64.slice(0, b64.length - (b64.length % 4))), (c) => c.charCodeAt(0));
  } catch {
    return new Uint8Array();
  }
}

type Format = 'png' | 'jpeg' | 'webp' | null;
function formatReel(dataUrl: string): Format {
  const o = octetsDebut(dataUrl);
  if (o[0] === 0x89 && o[1] === 0x50 && o[2] === 0x4e && o[3] === 0x47) return 'png';
  if (o[0] === 0xff && o[1] === 0xd8) return 'jpeg';
  const ascii = String.fromCharCode(...o.slice(0, 12));
  if (ascii.startsWith('RIFF') && ascii.slice(8, 12) === 'WEBP') return 'webp';
  return null;
}

/** WebP drawn again as PNG, which the PDF engine embeds; null where no canvas can do it. */
async function webpVersPng(dataUrl: string): Promise<string | null> {
  if (typeof document === 'undefined' || typeof Image === 'undefined') return null;
  try {
    const img = new Image();
    img.src = dataUrl;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    ctx.drawImage(img, 0, 0);
    const png = canvas.toDataURL('image/png');
    return png.startsWith('data:image/png') ? png : null;
  } catch {
    return null;
  }
}

/**
 * Keeps only images whose bytes really are PNG or JPEG (WebP converted): a
 * damaged or mislabelled image is left out instead of failing the document.
 */
export async function preparerImages(doc: DocumentAssemble): Promise<DocumentAssemble> {
  const structure: Structure = { ...doc.structure };
  for (const cle of IMAGES) {
    const v = structure[cle];
    if (typeof v !== 'string') continue;
    const format = formatReel(v);
    if (format === 'webp') {
      const png = await webpVersPng(v);
      if (png) structure[cle] = png;
      else delete structure[cle];
    } else if (format === null) {
      delete structure[cle];
    }
  }
  return { ...doc, structure };
}

// Long lists take seconds to lay out: done in a worker, the page keeps painting.
const rendre = renduParTravailleur(creerTravailleurPdf, rendreSurPlace);

/** Renders the document to Base64 PDF text. */
export async function documentPdfBase64(doc: DocumentAssemble): Promise<string> {
  // Images are converted here: the WebP conversion needs the page's canvas.
  return rendre(await preparerImages(doc));
}

export async function exporterPdf(doc: DocumentAssemble, nomFichier: string, ouvrirApres = false): Promise<ResultatFichier> {
  const contenu = await documentPdfBase64(doc);
  const nom = /\.pdf$/i.test(nomFichier) ? nomFichier : `${nomFichier}.pdf`;
  return enregistrerFichier(nom, TYPE_PDF, contenu, ouvrirApres);
}

/** The blank entry form of a module, ready to render. */
export function documentViergeAssemble(
  module: DefinitionModule,
  structure: Structure,
  orientation: Orientation,
  maintenant: Date = new Date(),
): DocumentAssemble {
  const profil = profilPage(orientation);
  const champs = module.champs.filter((c) => c.type !== 'calcule').slice(0, profil.maxChampsVierge);
  const entetes = ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'];
  const lignesNombre = orientation === 'landscape' ? 10 : 12;
  const lignes = Array.from({ length: lignesNombre }, (_, i) => [String(i + 1), ...champs.map(() => ''), '[ ]', '']);
  return {
    titre: `Fiche de saisie vierge — ${module.nom}`,
    dateDocument: dateDuJour(maintenant),
    structure,
    entetes,
    lignes,
    alignements: entetes.map(() => 'left' as const),
    densiteTableau: 'normal',
    signable: false,
    orientation,
  };
}

export const nomFichierVierge = (module: DefinitionModule, orientation: Orientation): string =>
  `fiche-vierge-${module.id}-${orientation}.pdf`;

/** Produces and saves the blank form; the orientation defaults to the stored one for blank forms. */
export async function documentVierge(
  module: DefinitionModule,
  structure: Structure,
  orientation?: Orientation,
): Promise<ResultatFichier> {
  const o = orientation ? orientationOuPortrait(orientation) : orientationDe('vierge');
  return exporterPdf(documentViergeAssemble(module, structure, o), nomFichierVierge(module, o), false);
}
