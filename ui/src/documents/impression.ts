// Printing an assembled document: a self-contained A4 HTML page (every text
// escaped) printed through a hidden frame with the web view's own dialog.
import {
  densiteDe,
  imagesDocument,
  lignesMentions,
  styleCorps,
  styleEntete,
  texteOu,
  type DocumentAssemble,
  type StyleCelluleDocument,
} from './document';
import { formatA4, orientationOuPortrait, profilPage, type Orientation } from './preferences-documents';
import { paddingDensite } from './preferences-tableau';

export interface ResultatImpression {
  ok: boolean;
  message: string;
}

export const MESSAGE_IMPRESSION = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_FENETRE_IMPRESSION = "Fenêtre d'impression ouverte.";

const ENTITES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
export const echapper = (v: unknown): string => String(v ?? '').replace(/[&<>"']/g, (c) => ENTITES[c]);

const VERTICAL = { top: 'top', middle: 'middle', bottom: 'bottom' } as const;
const styleTd = (s: StyleCelluleDocument) =>
  `text-align:${s.h};vertical-align:${VERTICAL[s.v]};padding:${paddingDensite(s.pad)}`;

function css(orientation: Orientation): string {
  const marge = profilPage(orientation).margeCssMm;
  const paysage = orientation === 'landscape';
  return `@page{size:A4 ${orientation};margin:${marge}mm}
*{box-sizing:border-box;-webkit-print-color-adjust:exact;print-color-adjust:exact}
html,body{margin:0;background:#fff}
body{font-family:Inter,Arial,sans-serif;color:#111318}
.bande{height:5px;background:linear-gradient(90deg,#1D3F91 0 74%,#E8A808 74% 100%);margin-bottom:10px}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:center;padding-bottom:12px;border-bottom:2px solid #1D3F91;margin-bottom:16px}
.organisme{font-size:15px;font-weight:800;color:#1D3F91}
.organisme div+div{font-size:11.5px;font-weight:400;color:#475569}
.logo{max-height:54px;max-width:110px}
.meta{font-size:11.5px;color:#334155;text-align:right;white-space:pre-line}
h1{text-align:center;text-transform:uppercase;font-size:16px;margin:0 0 14px}
table{width:100%;border-collapse:collapse;border:1pt solid #64748B;table-layout:auto;font-size:${paysage ? 11 : 12}px}
thead{display:table-header-group}
tr{break-inside:avoid;page-break-inside:avoid}
th,td{overflow-wrap:anywhere;word-break:break-word}
th{background:#1D3F91;color:#fff;border:0.75pt solid #93A8D8;font-weight:700}
td{border:0.75pt solid #94A3B8}
tbody tr:nth-child(even) td{background:#F8FAFC}
tr.totaux td{background:#E4E7EC;font-weight:700;vertical-align:middle}
.signature{width:270px;margin:24px 0 0 auto;text-align:center;font-size:12px;break-inside:avoid;page-break-inside:avoid}
.signature .fonction{font-weight:700}
.visuels{display:flex;justify-content:center;align-items:center;gap:12px;margin-top:6px}
.visuels .sig{max-height:66px;max-width:130px}
.visuels .cachet{max-height:76px;max-width:76px}
.importee{font-size:10px;font-style:italic;color:#64748B}
.manuscrit{font-size:11px;color:#64748B;margin:26px 0 34px}
.signataire{font-weight:800;color:#1D3F91}
.pied{display:flex;justify-content:space-between;margin-top:20px;padding-top:6px;border-top:1px solid #CBD5E1;font-size:10.5px;color:#5A6070;break-inside:avoid}`;
}

function tableau(doc: DocumentAssemble): string {
  const n = doc.entetes.length;
  if (n === 0) return '';
  const tete = doc.entetes.map((t, c) => `<th style="${styleTd(styleEntete(doc, c))}">${echapper(t)}</th>`).join('');
  const corps = doc.lignes
    .map((ligne, r) => {
      const cellules = Array.from({ length: n }, (_, c) => `<td style="${styleTd(styleCorps(doc, r, c))}">${echapper(ligne[c] ?? '')}</td>`);
      return `<tr>${cellules.join('')}</tr>`;
    })
    .join('');
  const pad = paddingDensite(densiteDe(doc));
  const totaux = doc.ligneTotaux
    ? `<tr class="totaux">${Array.from({ length: n }, (_, c) => {
        const h = doc.alignements?.[c] ?? 'left';
        return `<td style="text-align:${h};padding:${pad}">${echapper(doc.ligneTotaux?.[c] ?? '')}</td>`;
      }).join('')}</tr>`
    : '';
  return `<table><thead><tr>${tete}</tr></thead><tbody>${corps}${totaux}</tbody></table>`;
}

function signature(doc: DocumentAssemble): string {
  const s = doc.structure;
  const images = imagesDocument(s);
  const visuels =
    images.signature || images.cachet
      ? `<div class="visuels">${images.signature ? `<img class="sig" src="${echapper(images.signature)}" alt="Signature">` : ''}${
          images.cachet ? `<img class="cachet" src="${echapper(images.cachet)}" alt="Cachet">` : ''
        }</div><div class="importee">Signature importée</div>`
      : '<div class="manuscrit">Signature et cachet</div>';
  const nom = [s.signataireTitre, s.signataireNom].filter((x) => typeof x === 'string' && x.trim()).join(' ');
  return `<div class="signature"><div>Fait à ${echapper(texteOu(s.villeSignature, '________'))}, le ${echapper(doc.dateDocument)}</div><div class="fonction">${echapper(
    texteOu(s.signataireFonction, 'Le Responsable'),
  )}</div>${visuels}${nom ? `<div class="signataire">${echapper(nom)}</div>` : ''}</div>`;
}

/**
 * Printed pages of the document as the preview counts them; the footer stands
 * once, at the end, so it names the last page.
 */
export function pagesImprimees(doc: DocumentAssemble): number {
  const parPage = orientationOuPortrait(doc.orientation) === 'landscape' ? 10 : 16;
  return Math.max(1, Math.ceil(doc.lignes.length / parPage));
}

export function pageImpression(doc: DocumentAssemble): string {
  const orientation = orientationOuPortrait(doc.orientation);
  const s = doc.structure;
  const images = imagesDocument(s);
  const meta = [...lignesMentions(s)];
  if (doc.reference) meta.push(`Réf. : ${doc.reference}`);
  meta.push(`Date : ${doc.dateDocument}`);
  const niveaux = (Array.isArray(s.niveaux) ? s.niveaux : []).map((l) => `<div>${echapper(l)}</div>`).join('');
  const pages = pagesImprimees(doc);
  return `<!doctype html>
<html lang="fr"><head><meta charset="utf-8"><title>${echapper(doc.titre)}</title><style>${css(orientation)}</style></head>
<body>
<div class="bande"></div>
<header class="entete"><div class="organisme"><div>${echapper(s.nomOrganisme)}</div>${niveaux}</div><div>${
    images.logo ? `<img class="logo" src="${echapper(images.logo)}" alt="Logo">` : ''
  }</div><div class="meta">${meta.map(echapper).join('\n')}</div></header>
<h1>${echapper(doc.titre)}</h1>
${tableau(doc)}
${doc.signable ? signature(doc) : ''}
<footer class="pied"><span></span><span><b>${formatA4(orientation)}</b> · Page ${pages} / ${pages}</span></footer>
</body></html>`;
}

/** Prints an HTML page through a hidden frame, else through the window itself. */
export function imprimerPage(html: string, titre: string, orientation: Orientation = 'portrait'): ResultatImpression {
  let cadre: HTMLIFrameElement | null = null;
  const secours = (): ResultatImpression => {
    cadre?.remove();
    try {
      window.print();
    } catch {
      // No print dialog at all: the message still tells the user what was tried.
    }
    return { ok: true, message: MESSAGE_FENETRE_IMPRESSION };
  };
  try {
    cadre = document.createElement('iframe');
    cadre.title = titre;
    cadre.dataset.orientation = orientation;
    cadre.setAttribute('aria-hidden', 'true');
    cadre.tabIndex = -1;
    cadre.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden';
    document.body.appendChild(cadre);
    const doc = cadre.contentDocument;
    if (!doc) return secours();
    doc.open();
    doc.write(html);
    doc.close();
    const f = cadre;
    setTimeout(() => {
      try {
        const fenetre = f.contentWindow;
        if (!fenetre) throw new Error('cadre sans fenêtre');
        fenetre.focus();
        fenetre.print();
      } catch {
        window.print();
      }
      setTimeout(() => f.remove(), 3000);
    }, 180);
    return { ok: true, message: MESSAGE_IMPRESSION };
  } catch {
    return secours();
  }
}

export function imprimerDocument(doc: DocumentAssemble): ResultatImpression {
  const orientation = orientationOuPortrait(doc.orientation);
  return imprimerPage(pageImpression({ ...doc, orientation }), doc.titre, orientation);
}
